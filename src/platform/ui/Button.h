#pragma once
// A control that runs its onClick listeners, in order, when clicked. In a scene file:
//   { "type": "Button", "onClick": [ {"target": "#menu", "type": "MainMenus", "method": "Play"} ] }
// A button marked `cancel` is the one a "back" (a gamepad's B) presses while it can be reached:
// a screen's Back, a dialog's No or Close.
#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace ui {

class Button : public Selectable {
public:
    eng::Event onClick;
    bool cancel = false;  // pressed by a "back" while it can be reached

    static void bind(eng::Binder<Button>& b);

    // A click: runs the listeners when the button is usable (see isInteractable); false otherwise.
    bool press();
};

}  // namespace ui
