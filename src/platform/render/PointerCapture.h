#pragma once
// Whether the window holds the mouse for looking around. The game asks for it during play
// (RenderWorld::cursorLocked, which a shown dialog turns off), the player steps out with Escape
// and back in with a click on the view, and a layer that takes the pointer (a full-screen ad) frees it meanwhile.
#include "platform/engine/Engine.h"
#include "platform/render/RenderWorld.h"

namespace render {

class PointerCapture {
public:
    // What the window should apply now. A new request from the game (after none) or a shown
    // dialog clears a step out, so the next mission, or play after the dialog, captures again.
    bool wanted(const RenderWorld& world, bool pointerTaken);
    void stepOut() { out_ = true; }
    bool steppedOut() const { return out_; }
    // A left press at `px` while the pointer is free: true when it steps back in, that is, the
    // game wants the mouse and the press lands on the view rather than on the UI. Such a press
    // only captures the mouse; it is not handed to the game as a shot.
    bool pressStepsBackIn(eng::Engine& e, const RenderWorld& world, eng::vec2 px);

private:
    bool out_ = false;
    bool requested_ = false;
};

}  // namespace render
