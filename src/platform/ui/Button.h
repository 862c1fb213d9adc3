#pragma once
// A control that runs its onClick listeners, in order, when clicked. In a scene file:
//   { "type": "Button", "onClick": [ {"target": "#menu", "type": "MainMenus", "method": "Play"} ] }
#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace ui {

class Button : public Selectable {
public:
    eng::Event onClick;

    static void bind(eng::Binder<Button>& b);

    // A click: runs the listeners when the button is usable (see isInteractable); false otherwise.
    bool press();
};

}  // namespace ui
