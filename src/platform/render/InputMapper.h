#pragma once
// SDL events to the engine's input: keys, the virtual buttons and axes the game reads, the
// pointer for the UI's hit testing, and the captured mouse.
//
//   left mouse button  "Fire1"          W / S, Up / Down     axis "Vertical" (+1 / -1)
//   right mouse button "Aim"            D / A, Right / Left  axis "Horizontal" (+1 / -1)
//   G                  "ThrowGrenade"   captured mouse       axes "Mouse X", "Mouse Y" (per frame)
//   Space              "Jump"           Escape               frees a captured mouse
//   F                  "Melee"
// A left press that lands on the UI (a free pointer over a raycast target) is the UI's alone.
//
// A press and release that both arrive between two frames still reach the game: the engine's
// input shows them held for one frame and released in the next.
#include <SDL.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/Engine.h"

namespace render {

eng::Key keyFromScancode(SDL_Scancode sc);

class InputMapper {
public:
    float mouseSensitivity = 0.1f;  // axis units per pixel of motion
    eng::vec2 pixelScale{1, 1};     // drawable pixels per window coordinate (HiDPI)
    bool pointerToUi = true;        // hand presses and motion to the UI's hit testing

    // Starts a poll.
    void beginPoll(eng::Engine& e);
    // One event. Returns false when it asks the game to quit (window closed).
    bool handle(const SDL_Event& ev, eng::Engine& e, bool mouseCaptured);
    // Ends a poll: the axes of this frame are written.
    void endPoll(eng::Engine& e);
    // Focus lost: everything held is let go.
    void releaseAll(eng::Engine& e);

    // Escape pressed while the mouse was captured (the window frees it).
    bool takeEscape() {
        bool v = escape_;
        escape_ = false;
        return v;
    }

private:
    void button(eng::Engine& e, const char* name, bool down);
    std::vector<eng::Key> keyDownThisPoll_;
    std::unordered_set<eng::Key> keyHeld_;  // held now, for the axes
    eng::vec2 motion_{0, 0};
    bool escape_ = false;
    bool uiPress_ = false;  // the left button went down on the UI and is not yet released
};

}  // namespace render
