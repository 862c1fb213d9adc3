/*
 * Computes the rain afresh from the time and a hash of each drop's index, so no state is kept
 * between frames and draw simply paints what streaks returns.
 */
#include "platform/render/RainEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Noise.h"
#include "platform/render/RenderWorld.h"

namespace render {

void RainEffect::bind(eng::Binder<RainEffect>& b) {
    b.field("dropCount", &RainEffect::dropCount);
    b.field("speed", &RainEffect::speed);
    b.field("length", &RainEffect::length);
    b.field("slant", &RainEffect::slant);
    b.field("thickness", &RainEffect::thickness);
    b.field("color", &RainEffect::color);
}

void RainEffect::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void RainEffect::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

std::vector<RainEffect::Streak> RainEffect::streaks(eng::vec2 size, double time) const {
    std::vector<Streak> out;
    // The lower bound matters too: a negative count would turn into a huge size in reserve.
    const int n = std::clamp(dropCount, 0, 5000);
    if (size.x <= 0 || size.y <= 0) return out;
    out.reserve(static_cast<size_t>(n));
    const float len = std::max(0.0f, length) * size.y;
    // Each drop travels the screen height plus its own length, so it leaves and re-enters whole.
    const float travel = size.y + len;
    for (int i = 0; i < n; ++i) {
        float startX = assets::noise::hashUnit(i, 0, 17u);
        float phase = assets::noise::hashUnit(i, 1, 17u);
        float pace = 0.75f + 0.5f * assets::noise::hashUnit(i, 2, 17u);
        // Speed is in screen heights, so it is rescaled to trips of travel: speed 1.6, length 0.07
        // and pace 1 make 1.6 / 1.07, about 1.5 trips a second.
        double cycles = phase + time * speed * pace * size.y / travel;
        float t = static_cast<float>(cycles - std::floor(cycles));
        // At t = 0 the streak's lower end just touches the top edge; as t nears 1 its upper end
        // reaches the bottom.
        float yTop = t * travel - len;
        // Drift sideways with the fall; wrap across the screen width so that no side runs dry.
        float x = std::fmod(startX * size.x + slant * (yTop + len), size.x);
        // fmod keeps the sign, so a negative slant can give a negative x.
        if (x < 0) x += size.x;
        out.push_back({{x, yTop}, {x + slant * len, yTop + len}});
    }
    return out;
}

void RainEffect::draw(Painter& painter, double time) const {
    for (const Streak& s : streaks(painter.size(), time)) painter.line(s.from, s.to, color, thickness);
}

}  // namespace render
