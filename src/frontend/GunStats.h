#pragma once
// One gun of the gun shop, indexed by gun number: what the shop shows for it and what it costs.
#include <string>

#include "platform/engine/Engine.h"

namespace game {

struct GunStats {
    std::string GunName;                 // shown in the shop's name text
    float Damage = 0;                    // 0 to 100: bar 0
    float Stability = 0;                 // 0 to 100: bar 1
    float Magazine = 0;                  // 0 to 100: bar 2
    float Range = 0;                     // 0 to 100: bar 3
    eng::Ref<eng::GameObject> GunModel;  // the 3D display model, shown only while this gun is on display
    int GunPrice = 0;                    // in cash

    static void bind(eng::RecordBinder<GunStats>& b);
};

}  // namespace game
