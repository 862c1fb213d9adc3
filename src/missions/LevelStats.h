#pragma once
// One level of a mission scene, as the scene author fills it in.
#include <string>

#include "platform/engine/Reflection.h"

namespace game {

struct LevelStats {
    std::string LevelStory;  // typed into the objective dialog
    float totaltime = 0;     // seconds allowed
    int LevelScore = 0;      // cash paid on completion
    int AnimalToKill = 0;    // kills that complete the level

    static void bind(eng::RecordBinder<LevelStats>& b);
};

}  // namespace game
