#pragma once
// A control that picks a value between minValue and maxValue by dragging. The value always lies
// in the range (and is a whole number when wholeNumbers is set, rounded half to even); setting
// it fires onValueChanged with the new value as a float, only when the value actually changes.
// In a scene file the listener takes the value with "dynamic": true:
//   "onValueChanged": [ {"target": "#pp", "type": "NewPPController", "method": "SetAge", "dynamic": true} ]
//
// fillRect and handleRect follow the value: the fill's anchors stretch from the start to the
// value (or, for a filled Image on the fill, its fill amount does), the handle's anchors sit at
// the value; dragging maps the pointer across the handle's parent (else the fill's parent, else
// the slider itself).
#include "platform/engine/Event.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    eng::Ref<RectTransform> fillRect;
    eng::Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    eng::Event onValueChanged;

    static void bind(eng::Binder<Slider>& b);
    void onEnable() override;

    float value() const;
    void setValue(float v);  // fires onValueChanged when the value changes
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // Range changes keep the value inside the range, notifying as setValue does.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool w);

    // The value under a pointer at `px` (screen pixels), as a drag would set it.
    void dragTo(eng::vec2 px);
    // The rectangle a drag maps across.
    Rect dragArea() const;

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void settle(float before, float next, bool notify);
    void updateVisuals();
    float value_ = 0.0f;
};

}  // namespace ui

template <>
struct eng::EnumNames<ui::SliderDirection> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::SliderDirection, const char*>> list() {
        using D = ui::SliderDirection;
        return {{D::LeftToRight, "LeftToRight"},
                {D::RightToLeft, "RightToLeft"},
                {D::BottomToTop, "BottomToTop"},
                {D::TopToBottom, "TopToBottom"}};
    }
};
