#pragma once
// A gamepad for tests: SDL's virtual joystick, seen by SDL as a game controller, driven by hand.
// Its changes reach a render::Gamepad as the events SDL makes of them, one poll per frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Gamepad.h"

namespace test {

class VirtualPad {
public:
    VirtualPad() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        held_ = true;
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test Pad";
        index_ = SDL_JoystickAttachVirtualEx(&d);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    }
    ~VirtualPad() {
        unplug();
        if (held_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool ok() const { return joystick_ != nullptr; }
    void unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

    void button(SDL_GameControllerButton b, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // -1 to 1 (triggers 0 to 1: SDL reads a trigger's whole joystick range as 0 to 1).
    void axis(SDL_GameControllerAxis a, float v) {
        if (!joystick_) return;
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const long raw = trigger ? std::lround(-32768 + std::clamp(v, 0.0f, 1.0f) * 65535)
                                 : std::lround(std::clamp(v, -1.0f, 1.0f) * 32767);
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(raw));
    }
    void tap(render::Gamepad& pad, eng::Engine& e, SDL_GameControllerButton b, bool play,
             float dt = 1 / 60.0f) {
        button(b, true);
        poll(pad, e, play, dt);
        button(b, false);
        poll(pad, e, play, dt);
    }

    // The events since the last poll to the pad, and the end of its poll; then the caller steps.
    static void poll(render::Gamepad& pad, eng::Engine& e, bool play, float dt = 1 / 60.0f) {
        SDL_JoystickUpdate();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) pad.handle(ev, e, play);
        pad.endPoll(e, play, dt);
    }

private:
    bool held_ = false;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace test
