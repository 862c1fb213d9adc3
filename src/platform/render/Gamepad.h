#pragma once
// Gamepads through SDL's game controller API, for play and for the menus.
//
// In play (the game holds the pointer for looking around) the left stick moves and the right
// stick looks, through the axes the bindings name, and buttons and triggers drive the game's
// buttons or press keys (a list of keys presses the next one each time: a weapon toggle). In the
// menus (the pointer is free) the d-pad and the left stick move the UI's focus, A presses the
// focused control and B, or Start, the cancel button in reach (B with none in reach taps Escape,
// the back key).
//
// What drives what is the game's (the input map); SDL's names for the controls: "a", "b", "x",
// "y", "back", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",
// "dpdown", "dpleft", "dpright", and the triggers "lefttrigger", "righttrigger".
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace render {

struct PadBindings {
    struct Entry {
        std::string control;         // SDL's name of a button or a trigger
        std::string button;          // the game's button it holds, or
        std::vector<eng::Key> keys;  // the key it presses (each press the next of the list)
    };
    std::vector<Entry> entries;
    std::string moveX, moveY;  // axes of the left stick (+1 right / forward)
    std::string lookX, lookY;  // axes of the right stick (positive right / up), per frame
    float lookSpeed = 60.0f;   // look-axis units a second at full tilt
    float deadZone = 0.2f;     // of a stick's travel, ignored
};

class Gamepad {
public:
    PadBindings bindings;

    ~Gamepad();
    // Starts SDL's game controller subsystem and opens the pads already plugged in. False with
    // one error line when SDL cannot.
    bool open();
    void close();
    int connected() const { return static_cast<int>(pads_.size()); }

    // One event: true when it was a pad's (plugged in, out, moved, pressed), handled here.
    bool handle(const SDL_Event& ev, eng::Engine& e, bool play);
    // Ends a poll: stick axes for the frame (`dt` seconds since the last poll), triggers, the
    // stick's moves through the menus.
    void endPoll(eng::Engine& e, bool play, float dt);

private:
    const PadBindings::Entry* entryFor(const std::string& control) const;
    void press(eng::Engine& e, const std::string& control, bool down);
    void releaseAll(eng::Engine& e);
    void menuButton(eng::Engine& e, SDL_GameControllerButton b);

    std::vector<SDL_GameController*> pads_;
    bool subsystem_ = false;
    float axis_[SDL_CONTROLLER_AXIS_MAX] = {};
    std::vector<std::string> held_;                      // controls holding a game button now
    std::vector<std::pair<std::string, size_t>> cycle_;  // next key of each key list
    bool wasPlay_ = false;
    int stickDir_ = -1;      // the menu direction the left stick holds, -1 none
    float stickRepeat_ = 0;  // seconds to the next repeated move
};

}  // namespace render
