#include "app/RegisterAll.h"

#include "platform/audio/AudioSystem.h"
#include "platform/ui/Text.h"
#include "state/register_state.h"

namespace app {

void registerAllTypes() {
    audio::registerTypes();
    ui::registerTypes();
    game::registerState();
}

}  // namespace app
