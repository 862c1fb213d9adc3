#include "platform/render/PointerCapture.h"

#include "platform/ui/PointerInput.h"

namespace render {

bool PointerCapture::wanted(const RenderWorld& world, bool adShowing) {
    const bool requested = world.cursorLockRequested();
    if (requested && !requested_) out_ = false;
    requested_ = requested;
    return world.cursorLocked() && !out_ && !adShowing;
}

bool PointerCapture::pressStepsBackIn(eng::Engine& e, const RenderWorld& world, eng::vec2 px) {
    if (!out_ || !world.cursorLocked()) return false;
    if (ui::raycast(e, px).object) return false;
    out_ = false;
    return true;
}

}  // namespace render
