/*
 * Works out a control's tint on demand: nothing is cached, so each call to tint() reads the
 * pointer and focus systems afresh.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInput.h"

namespace ui {

void Selectable::bind(eng::Binder<Selectable>& b) {
    b.field("interactable", &Selectable::interactable);
    b.field("transition", &Selectable::transition);
    b.field("targetGraphic", &Selectable::targetGraphic);
    b.field("normalColor", &Selectable::normalColor);
    b.field("highlightedColor", &Selectable::highlightedColor);
    b.field("pressedColor", &Selectable::pressedColor);
    b.field("disabledColor", &Selectable::disabledColor);
}

Image* Selectable::graphic() const {
    if (Image* g = targetGraphic.get()) return g;
    return getComponent<Image>();
}

eng::Color Selectable::tint() const {
    // White multiplies the picture's colour by one, leaving it unchanged.
    if (transition == Transition::None) return {1, 1, 1, 1};
    if (!interactable) return disabledColor;
    const PointerInput* pointer = gameObject().engine().findSystem<PointerInput>();
    // The order of the tests is the priority: a control can be pressed and hovered at once, and
    // testing hover first would hide pressedColor. Either system may be absent, in which case its
    // states are skipped.
    if (pointer && pointer->pressed() == this) return pressedColor;
    if (pointer && pointer->hovered() == this) return highlightedColor;
    const Focus* focus = gameObject().engine().findSystem<Focus>();
    if (focus && focus->shown() && focus->current() == this) return highlightedColor;
    return normalColor;
}

}  // namespace ui
