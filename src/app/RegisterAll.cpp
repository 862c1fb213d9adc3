#include "app/RegisterAll.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"
#include "state/register_state.h"

namespace app {

void registerAllTypes() {
    audio::registerTypes();
    render::registerTypes();
    ui::registerTypes();
    anim::registerTypes();
    game::registerState();
}

}  // namespace app
