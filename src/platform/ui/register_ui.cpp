#include "platform/engine/Reflection.h"
#include "platform/ui/Text.h"

namespace ui {

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<Text>("Text");
}

}  // namespace ui
