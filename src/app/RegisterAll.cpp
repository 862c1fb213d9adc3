/*
 * Fills the type registry by calling the registration function of the platform layers, then of the
 * game's groups, and last the hunter's own. Scenario steps look component types up in
 * eng::TypeRegistry by name, so a type has to be registered before a script can name it.
 */
#include "app/RegisterAll.h"

#include "app/HuntBot.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/fader/Fader.h"
#include "platform/kits/BulletKit.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "creatures/register_creatures.h"
#include "effects/register_effects.h"
#include "frontend/register_frontend.h"
#include "missions/register_missions.h"
#include "services/register_services.h"
#include "state/register_state.h"
#include "weapons/register_weapons.h"

namespace app {

void registerAllTypes() {
    audio::registerTypes();
    render::registerTypes();
    ui::registerTypes();
    anim::registerTypes();
    tween::registerTypes();
    fader::registerTypes();
    phys::registerTypes();
    nav::registerTypes();
    kits::registerTypes();
    game::registerState();
    game::registerServices();
    game::registerEffects();
    game::registerFrontend();
    game::registerMissions();
    game::registerCreatures();
    game::registerWeapons();
    // ShotTally belongs to the app layer, so its registration sits here beside the layers' own
    // calls.
    registerHuntTypes();
}

}  // namespace app
