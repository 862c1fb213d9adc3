/*
 * Adds the effect components to the shared type registry, each under its class name. Unlike
 * registerCreatures, it registers no platform types itself. The strings keep the classes'
 * spelling, so renaming a class means deciding about its string too.
 */
#include "effects/register_effects.h"

#include "effects/AnimatedDailog.h"
#include "effects/AutoDeactivate.h"
#include "effects/MyMainMenuEffectScript.h"
#include "effects/NewBehaviourScript.h"
#include "effects/RandomRain.h"
#include "effects/TextPosition.h"
#include "effects/TextScramble.h"

namespace game {

void registerEffects() {
    auto& r = eng::TypeRegistry::instance();
    r.add<AnimatedDailog>("AnimatedDailog");
    r.add<TextScramble>("TextScramble");
    r.add<TextPosition>("TextPosition");
    r.add<MyMainMenuEffectScript>("MyMainMenuEffectScript");
    r.add<RandomRain>("RandomRain");
    r.add<AutoDeactivate>("AutoDeactivate");
    r.add<NewBehaviourScript>("NewBehaviourScript");
}

}  // namespace game
