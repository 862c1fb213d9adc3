#include "platform/render/PointerCapture.h"

#include "platform/ui/PointerInput.h"

namespace render {

bool PointerCapture::wanted(const RenderWorld& world, bool pointerTaken) {
    const bool requested = world.cursorLockRequested();
    // A new request (the next mission) or a dialog taking the pointer (its controls are how the
    // player goes on) ends a step out: closing the dialog goes back to looking around.
    if ((requested && !requested_) || (requested && !world.cursorLocked())) out_ = false;
    requested_ = requested;
    return world.cursorLocked() && !out_ && !pointerTaken;
}

bool PointerCapture::pressStepsBackIn(eng::Engine& e, const RenderWorld& world, eng::vec2 px) {
    if (!out_ || !world.cursorLocked()) return false;
    if (ui::raycast(e, px).object) return false;
    out_ = false;
    return true;
}

}  // namespace render
