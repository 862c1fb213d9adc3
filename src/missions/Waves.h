#pragma once
// One wave of a spawner's copying mode after the first, as the scene author fills it in.
#include <vector>

#include "platform/engine/Engine.h"

namespace game {

struct Waves {
    std::vector<eng::Ref<eng::GameObject>> TargetSpawn;  // not used by any operation
    int SpawnAmount = 0;                                 // targets of the wave
    int MaxActive = 0;                                   // cap on live targets during the wave
    float spawnDelay = 0;                                // not used by any operation

    static void bind(eng::RecordBinder<Waves>& b);
};

}  // namespace game
