#include "missions/register_missions.h"

#include "frontend/WavesScenes.h"
#include "missions/CustomTrigger.h"
#include "missions/GamePlay.h"
#include "missions/HelicopterCutscene.h"
#include "missions/MissionTrigger.h"
#include "missions/SlowMoRocket.h"
#include "missions/Spawner.h"

namespace game {

void registerMissions() {
    auto& r = eng::TypeRegistry::instance();
    r.add<GamePlay>("GamePlay");
    r.add<Spawner>("Spawner");
    r.add<MissionTrigger>("MissionTrigger");
    r.add<CustomTrigger>("CustomTrigger");
    r.add<HelicopterCutscene>("HelicopterCutscene");
    r.add<SlowMoRocket>("SlowMoRocket");
    // The level screen starts a waves level where the mission's Next would go.
    setWavesSceneTable(&GamePlay::wavesScene);
}

}  // namespace game
