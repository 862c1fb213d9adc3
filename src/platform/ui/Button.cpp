/*
 * Runs the onClick listeners for a press, but only while interactable, and reports whether they
 * were run.
 */
#include "platform/ui/Button.h"

namespace ui {

void Button::bind(eng::Binder<Button>& b) {
    b.inherit<Selectable>();
    b.field("onClick", &Button::onClick);
    b.field("cancel", &Button::cancel);
    b.method("Press", &Button::press);
}

bool Button::press() {
    if (!isInteractable()) return false;
    onClick.invoke();
    return true;
}

}  // namespace ui
