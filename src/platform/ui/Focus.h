#pragma once
// Moving through the canvases' controls without a pointer (a gamepad's d-pad or stick): one
// control has the focus, a move goes to the nearest control in that direction, "activate"
// presses it and "back" presses the cancel button in reach (see Button::cancel). Only controls a
// tap could reach count: usable, and on top at their centre (a popup's backdrop hides what lies
// under it). While the focus is shown and its control goes out of reach (another panel, a dialog
// closed), the largest control in reach takes it.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Selectable.h"

namespace ui {

enum class Direction { Up, Down, Left, Right };

struct Reachable {
    Selectable* control = nullptr;
    Rect rect;
};
// The controls a tap at their centre reaches now, in drawing order, for the UI's screen size.
std::vector<Reachable> reachableControls(eng::Engine& e);

class Focus : public eng::Subsystem {
public:
    static Focus& of(eng::Engine& e) { return e.system<Focus>(); }

    // The focused control, if it is in reach (a shown focus moves to a reachable one first).
    Selectable* focused(eng::Engine& e);
    void setFocus(Selectable* s) { focused_ = s; }
    // The control last given the focus, in reach or not (drawing: no search).
    const Selectable* current() const { return focused_.get(); }
    // The focus is shown from the first move until the pointer is used again.
    bool shown() const { return shown_; }
    void setShown(bool s) { shown_ = s; }
    // The focused control's rectangle on the screen, when it has one in reach.
    bool focusRect(eng::Engine& e, Rect& out);

    // To the nearest control that way; a focused slider steps its value left and right instead.
    // The first move only shows the focus. False when nothing was in reach that way.
    bool move(eng::Engine& e, Direction d);
    // Presses the focused button. False when there is none.
    bool activate(eng::Engine& e);
    // Presses the topmost cancel button in reach. False when there is none.
    bool back(eng::Engine& e);

    void sceneActivating(eng::Engine&, const eng::Scene&) override { focused_ = nullptr; }

private:
    eng::Ref<Selectable> focused_;
    bool shown_ = false;
};

}  // namespace ui
