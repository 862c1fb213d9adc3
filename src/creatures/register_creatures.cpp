/*
 * Fills the engine's type registry for the creatures. The platform modules register first, because
 * the components' fields refer to their types, and the components follow on the one shared
 * registry instance. A component added to this folder needs its own line here, under the string by
 * which it is to be looked up.
 */
#include "creatures/register_creatures.h"

#include "creatures/DamageManager.h"
#include "creatures/DeerAi.h"
#include "creatures/Enemy.h"
#include "creatures/EnemySpawner.h"
#include "creatures/Hostage.h"
#include "creatures/HuntHints.h"
#include "creatures/ScoreManager.h"
#include "creatures/ShotFeedback.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/ui/Text.h"

namespace game {

void registerCreatures() {
    // The types the creatures' fields refer to.
    audio::registerTypes();
    phys::registerTypes();
    nav::registerTypes();
    anim::registerTypes();
    ui::registerTypes();
    auto& r = eng::TypeRegistry::instance();
    r.add<DeerAi>("DeerAi");
    r.add<DamageManager>("DamageManager");
    r.add<Hostage>("Hostage");
    r.add<ScoreManager>("ScoreManager");
    r.add<ShotFeedback>("ShotFeedback");
    r.add<HuntHints>("HuntHints");
    r.add<Enemy>("Enemy");
    r.add<EnemySpawner>("EnemySpawner");
}

}  // namespace game
