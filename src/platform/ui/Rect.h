#pragma once
// A screen rectangle in pixels, measured from the top-left corner of the screen, y down.
#include "platform/engine/Math.h"

namespace ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    eng::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open, so that two rectangles side by side never both contain a point on their edge.
    bool contains(eng::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace ui
