/*
 * Lists a wave record's four fields by name, so that scene data can fill them.
 */
#include "missions/Waves.h"

namespace game {

void Waves::bind(eng::RecordBinder<Waves>& b) {
    b.field("TargetSpawn", &Waves::TargetSpawn);
    b.field("SpawnAmount", &Waves::SpawnAmount);
    b.field("MaxActive", &Waves::MaxActive);
    b.field("spawnDelay", &Waves::spawnDelay);
}

}  // namespace game
