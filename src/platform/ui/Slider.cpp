/*
 * Keeps a number inside a range and mirrors it in the anchors of a fill and a handle. Pointer
 * drags become a fraction from 0 to 1, then a value, and end in the same path as setValue. That
 * path constrains the value, stores it, redraws and only then notifies. Setters that alter the
 * range or rounding join it at settle(), passing the value read before the change.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ui {

void Slider::bind(eng::Binder<Slider>& b) {
    b.inherit<Selectable>();
    b.field("fillRect", &Slider::fillRect);
    b.field("handleRect", &Slider::handleRect);
    b.field("direction", &Slider::direction);
    b.field("minValue", &Slider::minValue);
    b.field("maxValue", &Slider::maxValue);
    b.field("wholeNumbers", &Slider::wholeNumbers);
    b.field("value", &Slider::value_);
    b.field("onValueChanged", &Slider::onValueChanged);
    b.method("SetValue", &Slider::setValue);
}

// Corrects the stored value and the visuals without firing onValueChanged.
void Slider::onEnable() {
    value_ = constrain(value_);  // a scene file may hold a value outside the range
    updateVisuals();
}

float Slider::constrain(float v) const {
    // A range written backwards still clamps into the span between the two ends.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Rounds within the whole numbers the range holds: for 0.5 to 3.2 these are 1 to 3, so 3.2
        // gives 3. For 0.2 to 0.8 first is 1 and last is 0, and the clamped fraction stays.
        const float first = std::ceil(lo), last = std::floor(hi);
        if (first <= last) v = std::clamp(std::nearbyint(v), first, last);  // else no whole number fits
    }
    return v;
}

float Slider::value() const {
    // The range fields are public and can be written directly, so the stored value is constrained
    // again on every read.
    return constrain(value_);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::set(float v, bool notify) {
    // NaN compares false with both bounds, so the clamp would let it through.
    if (std::isnan(v)) return;
    settle(value(), constrain(v), notify);
}

void Slider::settle(float before, float next, bool notify) {
    // Stored and drawn before the event fires, so a listener that reads value() sees the new one.
    value_ = next;
    updateVisuals();
    if (notify && next != before) onValueChanged.invoke(eng::Value(next));
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0.0f;
    // Also right for a backwards range: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return eng::clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    setValue(minValue + (maxValue - minValue) * eng::clamp01(t));
}

void Slider::setMinValue(float v) {
    // Must be read before the field changes, because value() applies the current range. With 3 in
    // 0 to 10, a new minimum of 5 settles from 3 to 5 and notifies.
    const float before = value();
    minValue = v;
    settle(before, constrain(before), true);
}

void Slider::setMaxValue(float v) {
    const float before = value();
    maxValue = v;
    settle(before, constrain(before), true);
}

void Slider::setWholeNumbers(bool w) {
    const float before = value();
    wholeNumbers = w;
    settle(before, constrain(before), true);
}

Rect Slider::dragArea() const {
    if (RectTransform* h = handleRect.get())
        if (eng::GameObject* p = h->gameObject().parentObject()) return screenRectOf(*p);
    if (RectTransform* f = fillRect.get())
        if (eng::GameObject* p = f->gameObject().parentObject()) return screenRectOf(*p);
    return screenRectOf(gameObject());
}

void Slider::dragTo(eng::vec2 px) {
    const Rect area = dragArea();
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight:
            t = area.width > 0 ? (px.x - area.x) / area.width : 0.0f;
            break;
        case SliderDirection::RightToLeft:
            t = area.width > 0 ? (area.xMax() - px.x) / area.width : 0.0f;
            break;
        // The screen's y grows downwards.
        case SliderDirection::BottomToTop:
            t = area.height > 0 ? (area.yMax() - px.y) / area.height : 0.0f;
            break;
        case SliderDirection::TopToBottom:
            t = area.height > 0 ? (px.y - area.y) / area.height : 0.0f;
            break;
    }
    setNormalizedValue(t);
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        Image* img = f->getComponent<Image>();
        if (img && img->type == ImageType::Filled) {
            img->setFillAmount(t);
        } else {
            eng::vec2 lo = f->anchorMin, hi = f->anchorMax;
            // Only the anchors along the slider's axis move. At t = 0.25 a reversed fill spans
            // 0.75 to 1, and the handle sits at 0.75.
            lo[axis] = reversed ? 1.0f - t : 0.0f;
            hi[axis] = reversed ? 1.0f : t;
            f->anchorMin = lo;
            f->anchorMax = hi;
        }
    }
    if (RectTransform* h = handleRect.get()) {
        eng::vec2 lo = h->anchorMin, hi = h->anchorMax;
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        h->anchorMin = lo;
        h->anchorMax = hi;
    }
}

}  // namespace ui
