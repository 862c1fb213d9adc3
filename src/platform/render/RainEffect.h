#pragma once
// The rain screen effect: slanted streaks falling over the view while the component is enabled
// (RandomRain enables it on about half of the scene loads). It sits on a camera's object and
// draws under the UI.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Painter.h"

namespace render {

class RainEffect : public eng::Component {
public:
    int dropCount = 160;     // streaks on screen at once
    float speed = 1.6f;      // screen heights per second
    float length = 0.07f;    // of a streak, in screen heights
    float slant = 0.18f;     // sideways drift per unit of fall
    float thickness = 1.5f;  // pixels
    eng::Color color{0.78f, 0.84f, 0.94f, 0.38f};

    static void bind(eng::Binder<RainEffect>& b);

    void onEnable() override;
    void onDisable() override;

    struct Streak {
        eng::vec2 from, to;
    };
    // Where the streaks are at `time` seconds on a screen of `size` pixels. The same time gives
    // the same picture; each drop falls at its own pace and comes back at the top.
    std::vector<Streak> streaks(eng::vec2 size, double time) const;
    void draw(Painter& painter, double time) const;
};

}  // namespace render
