/*
 * Tells the Gui when a canvas becomes enabled or disabled, and works out its pixels per canvas
 * unit from its settings and the screen size passed in.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Gui.h"

namespace ui {

void Canvas::bind(eng::Binder<Canvas>& b) {
    b.field("sortOrder", &Canvas::sortOrder);
    b.field("uiScaleMode", &Canvas::uiScaleMode);
    b.field("scaleFactor", &Canvas::scaleFactor);
    b.field("referenceResolution", &Canvas::referenceResolution);
    b.field("screenMatchMode", &Canvas::screenMatchMode);
    b.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void Canvas::onEnable() {
    Gui::of(gameObject().engine()).canvasEnabled(*this);
}
void Canvas::onDisable() {
    Gui::of(gameObject().engine()).canvasDisabled(*this);
}

float Canvas::scaleFor(float screenWidth, float screenHeight) const {
    // A scaleFactor of zero or less counts as 1.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // A degenerate screen or reference gives scale 1 rather than 0 or infinity.
    if (!(screenWidth > 0.0f && screenHeight > 0.0f && referenceResolution.x > 0.0f &&
          referenceResolution.y > 0.0f))
        return 1.0f;
    const float sw = screenWidth / referenceResolution.x;
    const float sh = screenHeight / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sw, sh);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(sw, sh);
    // Blending the logarithms gives a geometric mean. With a 1920x1080 reference and a 3840x1080
    // screen, sw is 2 and sh is 1, so at m 0.5 the result is 2 to the power 0.5, about 1.41.
    const float m = eng::clamp01(matchWidthOrHeight);
    const float logW = std::log2(sw);
    const float logH = std::log2(sh);
    return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the canvas doesn't find itself.
    for (const eng::GameObject* o = gameObject().parentObject(); o; o = o->parentObject())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

}  // namespace ui
