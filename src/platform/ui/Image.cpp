#include "platform/ui/Image.h"

#include <cmath>

namespace ui {

void Image::bind(eng::Binder<Image>& b) {
    b.field("sprite", &Image::sprite);
    b.field("overrideSprite", &Image::overrideSprite);
    b.field("color", &Image::color);
    b.field("imageType", &Image::type);  // "type" names the component in scene files
    b.field("fillMethod", &Image::fillMethod);
    b.field("fillOrigin", &Image::fillOrigin);
    b.field("fillClockwise", &Image::fillClockwise);
    b.field("fillAmount", &Image::fillAmount_);
    b.field("preserveAspect", &Image::preserveAspect);
    b.field("raycastTarget", &Image::raycastTarget);
}

// Scene files write the field directly, so reading clamps too.
float Image::fillAmount() const {
    return eng::clamp01(fillAmount_);
}

void Image::setFillAmount(float v) {
    fillAmount_ = std::isnan(v) ? 0.0f : eng::clamp01(v);
}

}  // namespace ui
