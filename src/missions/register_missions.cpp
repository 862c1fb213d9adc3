#include "missions/register_missions.h"

#include "missions/GamePlay.h"

namespace game {

void registerMissions() {
    auto& r = eng::TypeRegistry::instance();
    r.add<GamePlay>("GamePlay");
}

}  // namespace game
