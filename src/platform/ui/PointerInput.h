#pragma once
// Pointer (mouse or touch) input for the canvases. The window feeds it press, move and release
// in screen pixels; tests do the same headless. A press goes to the topmost raycast target under
// the pointer and from there to the nearest button or slider at or above it; a target without
// one (a popup's backdrop) swallows the press. A button clicks when the release is over the
// same button; a slider follows the pointer from the press until the release.
#include "platform/engine/Engine.h"
#include "platform/ui/Selectable.h"

namespace ui {

struct HitResult {
    eng::GameObject* object = nullptr;  // the topmost raycast target, if any
    Selectable* handler = nullptr;      // the enabled control at or above it, if any
};

// What a tap at `px` would reach, for the UI's current screen size.
HitResult raycast(eng::Engine& e, eng::vec2 px);

class PointerInput : public eng::Subsystem {
public:
    static PointerInput& of(eng::Engine& e) { return e.system<PointerInput>(); }

    void down(eng::Engine& e, eng::vec2 px);
    void move(eng::Engine& e, eng::vec2 px);
    // True when the release clicked a button.
    bool up(eng::Engine& e, eng::vec2 px);

    Selectable* pressed() const { return pressed_.get(); }
    Selectable* hovered() const { return hovered_.get(); }

    void sceneActivating(eng::Engine&, const eng::Scene&) override;

private:
    eng::Ref<Selectable> pressed_;
    eng::Ref<Selectable> hovered_;
};

}  // namespace ui
