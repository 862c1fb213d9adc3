#pragma once
// Switches the rain screen effect on for about half of the scene loads: on its first frame it
// draws 0 or 1 with equal odds and on 1 enables the RainEffect on its own object. It never
// switches the effect off; the scene sets where it starts.
#include "platform/engine/Engine.h"

namespace game {

class RandomRain : public eng::Component {
public:
    static void bind(eng::Binder<RandomRain>& b);
    void start() override;
};

}  // namespace game
