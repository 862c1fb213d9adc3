/*
 * Computes where elements lie on the screen. Starting from a layout that covers the whole screen
 * in canvas units, each object on the way from the root canvas down gets its layout from its
 * parent's, and the last one is converted to pixels. Nothing is cached, so a result reflects the
 * transforms and screen size at the time of the call.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Layout.h"

namespace ui {

void RectTransform::bind(eng::Binder<RectTransform>& b) {
    b.field("anchorMin", &RectTransform::anchorMin);
    b.field("anchorMax", &RectTransform::anchorMax);
    b.field("pivot", &RectTransform::pivot);
    b.field("sizeDelta", &RectTransform::sizeDelta);
    b.field("anchoredPosition", &RectTransform::anchoredPosition);
}

Rect RectTransform::screenRect() const {
    return screenRectOf(gameObject());
}

CanvasSpace canvasSpace(const Canvas* canvas, float screenWidth, float screenHeight) {
    CanvasSpace s;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
    // Without a canvas one unit is one pixel.
    s.scaleFactor = canvas ? canvas->scaleFor(screenWidth, screenHeight) : 1.0f;
    return s;
}

ElementLayout rootLayout(const CanvasSpace& space) {
    ElementLayout l;
    // Dividing by the factor gives canvas units: 1920 pixels at factor 2 are 960 units. The factor
    // must not be zero.
    l.size = {space.screenWidth / space.scaleFactor, space.screenHeight / space.scaleFactor};
    l.pivot = {0.5f, 0.5f};
    l.origin = l.size * 0.5f;
    l.scale = {1.0f, 1.0f};
    return l;
}

ElementLayout childLayout(const ElementLayout& parent, const RectTransform* rt, const eng::Transform& t) {
    const eng::vec2 anchorMin = rt ? rt->anchorMin : eng::vec2(0.0f);
    const eng::vec2 anchorMax = rt ? rt->anchorMax : eng::vec2(1.0f);
    const eng::vec2 sizeDelta = rt ? rt->sizeDelta : eng::vec2(0.0f);
    const eng::vec2 pivot = rt ? rt->pivot : eng::vec2(0.5f);
    const eng::vec2 offset =
        (rt ? rt->anchoredPosition : eng::vec2(0.0f)) + eng::vec2(t.localPosition().x, t.localPosition().y);

    // Positions here are relative to the parent's pivot: a parent of 800 x 600 with a centred
    // pivot starts at (-400, -300).
    const eng::vec2 parentMin = -parent.pivot * parent.size;
    const eng::vec2 lo = parentMin + anchorMin * parent.size;
    const eng::vec2 hi = parentMin + anchorMax * parent.size;
    ElementLayout l;
    // Equal anchors leave sizeDelta as the whole size; anchors 0 and 1 with a sizeDelta of -20
    // give the parent's size less 20.
    l.size = (hi - lo) + sizeDelta;
    l.pivot = pivot;
    // In that parent, both anchors and the pivot at (1, 1) with an offset of (-10, -10) put the
    // pivot at (390, 290). With the parent's origin at (400, 300) and scale 1, the element's
    // origin is (790, 590).
    const eng::vec2 pivotInParent = lo + (hi - lo) * pivot + offset;
    // Only the parent's scale moves the pivot; the element's own scale grows it around that point.
    l.origin = parent.origin + parent.scale * pivotInParent;
    l.scale = parent.scale * eng::vec2(t.localScale().x, t.localScale().y);
    return l;
}

Rect toScreen(const ElementLayout& l, const CanvasSpace& space) {
    const eng::vec2 a = l.origin + l.scale * (-l.pivot * l.size);
    const eng::vec2 b = l.origin + l.scale * ((eng::vec2(1.0f) - l.pivot) * l.size);
    const eng::vec2 lo = glm::min(a, b), hi = glm::max(a, b);  // a negative scale mirrors
    const float f = space.scaleFactor;
    Rect r;
    r.x = lo.x * f;
    // The top edge comes from the higher y. On a screen 1200 high at factor 2, a top at 590 units
    // gives 1200 - 1180 = 20 pixels.
    r.y = space.screenHeight - hi.y * f;  // y up in canvas units, y down on the screen
    r.width = (hi.x - lo.x) * f;
    r.height = (hi.y - lo.y) * f;
    return r;
}

// The walk goes on to the topmost ancestor and overwrites earlier finds, so of nested canvases the
// outermost wins.
Canvas* rootCanvasOf(const eng::GameObject& obj) {
    Canvas* found = nullptr;
    for (const eng::GameObject* o = &obj; o; o = o->parentObject())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

Rect screenRectOf(const eng::GameObject& obj, float screenWidth, float screenHeight) {
    const Canvas* canvas = rootCanvasOf(obj);
    const CanvasSpace space = canvasSpace(canvas, screenWidth, screenHeight);
    // The chain from just below the root (the canvas's object, or the topmost ancestor) down.
    std::vector<const eng::GameObject*> chain;
    // The root canvas's object is left out because rootLayout stands for it; asked for that object
    // itself, the chain is empty and the result is the whole screen. Without a canvas the chain
    // runs to the topmost ancestor.
    const eng::GameObject* top = canvas ? &canvas->gameObject() : nullptr;
    for (const eng::GameObject* o = &obj; o && o != top; o = o->parentObject()) chain.push_back(o);
    // Collected from child to parent, but each layout needs its parent's first.
    std::reverse(chain.begin(), chain.end());
    ElementLayout l = rootLayout(space);
    for (const eng::GameObject* o : chain)
        l = childLayout(l, o->getComponent<RectTransform>(), o->transform());
    return toScreen(l, space);
}

Rect screenRectOf(const eng::GameObject& obj) {
    const Gui& gui = Gui::of(obj.engine());
    return screenRectOf(obj, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
}

}  // namespace ui
