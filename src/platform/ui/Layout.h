#pragma once
// Layout arithmetic shared by drawing, hit testing and RectTransform::screenRect.
#include "platform/engine/Engine.h"
#include "platform/ui/Rect.h"

namespace ui {

class Canvas;
class RectTransform;

// Where an element sits. Canvas units, y up from the canvas's bottom-left; `origin` is where the
// element's pivot lies, `scale` the product of the local scales down to it, `size` its unscaled
// size. Its own rectangle, in its local space, runs from -pivot * size to (1 - pivot) * size.
struct ElementLayout {
    eng::vec2 origin{0.0f};
    eng::vec2 scale{1.0f};
    eng::vec2 size{0.0f};
    eng::vec2 pivot{0.5f};
};

struct CanvasSpace {
    float scaleFactor = 1.0f;  // pixels per canvas unit
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
};

CanvasSpace canvasSpace(const Canvas* canvas, float screenWidth, float screenHeight);
// The root canvas's own layout: the whole screen.
ElementLayout rootLayout(const CanvasSpace& space);
// A child's layout inside its parent's; `rt` may be null (the child fills the parent).
ElementLayout childLayout(const ElementLayout& parent, const RectTransform* rt, const eng::Transform& t);
Rect toScreen(const ElementLayout& layout, const CanvasSpace& space);

// The topmost canvas at or above `obj`, or null.
Canvas* rootCanvasOf(const eng::GameObject& obj);

}  // namespace ui
