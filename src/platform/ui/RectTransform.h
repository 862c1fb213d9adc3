#pragma once
// The rectangle of a user-interface element, laid out inside its parent's rectangle.
//
// Anchors, pivot and positions use the usual UI convention: normalised coordinates of the parent
// rectangle with (0, 0) at its bottom-left and (1, 1) at its top-right, positions in canvas units
// with y up. anchorMin = anchorMax pins the element to one point of the parent (then sizeDelta is
// its size); anchorMin (0, 0) with anchorMax (1, 1) stretches it over the parent (then sizeDelta
// is what it adds to the parent's size). anchoredPosition places the pivot relative to the
// anchors. The object's local scale (x, y) scales the element about its pivot, and its local
// position (x, y) adds to anchoredPosition, so that moves and tweens of an object's local
// position move UI elements too; scene files leave "position" at 0 and use anchoredPosition.
//
// An object of a canvas without a RectTransform fills its parent's rectangle.
#include "platform/engine/Engine.h"
#include "platform/ui/Rect.h"

namespace ui {

class RectTransform : public eng::Component {
public:
    eng::vec2 anchorMin{0.5f, 0.5f};
    eng::vec2 anchorMax{0.5f, 0.5f};
    eng::vec2 pivot{0.5f, 0.5f};
    eng::vec2 sizeDelta{100.0f, 100.0f};     // canvas units
    eng::vec2 anchoredPosition{0.0f, 0.0f};  // canvas units, y up

    static void bind(eng::Binder<RectTransform>& b);

    // The element's rectangle on the screen in pixels from the top-left, through its parents and
    // its canvas, for the UI's current screen size.
    Rect screenRect() const;
};

// The screen rectangle of any object under a canvas (with or without a RectTransform), for a
// screen of w x h pixels. An object under no canvas is laid out in a screen-sized rectangle at
// scale 1.
Rect screenRectOf(const eng::GameObject& obj, float screenWidth, float screenHeight);
Rect screenRectOf(const eng::GameObject& obj);  // for the UI's current screen size

}  // namespace ui
