#include "frontend/register_frontend.h"

#include "frontend/PanelSwitcher.h"

namespace game {

void registerFrontend() {
    auto& r = eng::TypeRegistry::instance();
    r.add<PanelSwitcher>("PanelSwitcher");
}

}  // namespace game
