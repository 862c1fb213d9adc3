#pragma once
// What the canvases show this frame, in drawing order: root canvases by sort order (equal orders
// in creation order), each one's objects depth first in hierarchy order, each object's images and
// texts in component order. Inactive objects and disabled components are skipped with everything
// below them. The same walk gives the hit-test targets, so that what is drawn on top is also what
// a tap reaches. Pointers in a frame are valid until objects are next created or destroyed.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Rect.h"

namespace ui {

class Canvas;
class Image;
class Text;

struct DrawItem {
    Rect rect;                     // pixels from the top-left
    const Image* image = nullptr;  // one of image and text is set
    const Text* text = nullptr;
    eng::Color color;          // the element's colour times its control's tint
    float scaleFactor = 1.0f;  // pixels per canvas unit (text sizes)
};

struct HitTarget {
    Rect rect;
    eng::GameObject* object = nullptr;
};

struct UiFrame {
    std::vector<DrawItem> items;
    std::vector<HitTarget> targets;  // raycast targets, bottom first
};

// The active root canvases in drawing order.
std::vector<Canvas*> rootCanvases(eng::Engine& e);
UiFrame buildFrame(eng::Engine& e, float screenWidth, float screenHeight);
UiFrame buildFrame(eng::Engine& e);  // for the UI's current screen size
// The hit-test targets only, for the UI's current screen size.
std::vector<HitTarget> hitTargets(eng::Engine& e);

}  // namespace ui
