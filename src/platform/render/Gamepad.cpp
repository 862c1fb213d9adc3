#include "platform/render/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/ui/Focus.h"

namespace render {

namespace {

constexpr float kTriggerPress = 0.5f;  // a trigger past half way holds its button
constexpr float kMenuTilt = 0.6f;      // a stick past this moves the focus
constexpr float kFirstRepeat = 0.4f;   // seconds a held stick waits before repeating
constexpr float kRepeat = 0.15f;

float normalised(Sint16 v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

// A stick's two axes through the dead zone, rescaled so that just past it is just above 0,
// and squared for fine aim near the centre.
eng::vec2 shaped(float x, float y, float deadZone) {
    const float len = std::sqrt(x * x + y * y);
    if (len <= deadZone) return {0, 0};
    const float t = std::min(1.0f, (len - deadZone) / std::max(1e-3f, 1.0f - deadZone));
    return eng::vec2(x, y) / len * (t * t);
}

const char* triggerName(int axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? "lefttrigger"
           : axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? "righttrigger"
                                                      : nullptr;
}

}  // namespace

Gamepad::~Gamepad() {
    close();
}

bool Gamepad::open() {
    if (subsystem_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        eng::Log::error(std::string("gamepad: not available (") + SDL_GetError() + ")");
        return false;
    }
    subsystem_ = true;
    // Pads plugged in before the start arrive as "added" events, like later ones.
    return true;
}

void Gamepad::close() {
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    subsystem_ = false;
}

const PadBindings::Entry* Gamepad::entryFor(const std::string& control) const {
    for (const PadBindings::Entry& en : bindings.entries)
        if (en.control == control) return &en;
    return nullptr;
}

void Gamepad::press(eng::Engine& e, const std::string& control, bool down) {
    const PadBindings::Entry* en = entryFor(control);
    if (!en) return;
    const auto held = std::find(held_.begin(), held_.end(), control);
    if (down == (held != held_.end())) return;
    if (down)
        held_.push_back(control);
    else
        held_.erase(held);
    if (!en->button.empty()) e.input().setButton(en->button, down);
    if (en->keys.empty()) return;
    auto it = std::find_if(cycle_.begin(), cycle_.end(), [&](auto& c) { return c.first == control; });
    if (it == cycle_.end()) it = cycle_.insert(cycle_.end(), {control, 0});
    const eng::Key k = en->keys[it->second % en->keys.size()];
    if (down) {
        e.input().pressKey(k);
    } else {
        e.input().releaseKey(k);
        it->second = (it->second + 1) % en->keys.size();
    }
}

void Gamepad::releaseAll(eng::Engine& e) {
    const std::vector<std::string> held = held_;
    for (const std::string& c : held) press(e, c, false);
}

void Gamepad::menuButton(eng::Engine& e, SDL_GameControllerButton b) {
    ui::Focus& f = ui::Focus::of(e);
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            f.move(e, ui::Direction::Up);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            f.move(e, ui::Direction::Down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            f.move(e, ui::Direction::Left);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            f.move(e, ui::Direction::Right);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            f.setShown(true);
            f.activate(e);
            break;
        case SDL_CONTROLLER_BUTTON_B:
            // With no cancel control in reach, B is the back key a screen listens for (the main
            // menu's exit question), tapped.
            if (!f.back(e)) {
                e.input().pressKey(eng::Key::Escape);
                e.input().releaseKey(eng::Key::Escape);
            }
            break;
        case SDL_CONTROLLER_BUTTON_START:
            f.back(e);
            break;
        default:
            break;
    }
}

bool Gamepad::handle(const SDL_Event& ev, eng::Engine& e, bool play) {
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) {
                if (std::find(pads_.begin(), pads_.end(), p) == pads_.end()) {
                    pads_.push_back(p);
                    eng::Log::info(std::string("gamepad: ") +
                                   (SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "a pad") +
                                   " connected");
                } else {
                    SDL_GameControllerClose(p);  // opened twice: SDL counts the opens
                }
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
            // Whatever the pad held is let go: a shot does not go on by itself.
            releaseAll(e);
            std::fill(std::begin(axis_), std::end(axis_), 0.0f);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (ev.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
                axis_[ev.caxis.axis] = normalised(ev.caxis.value);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            const auto b = static_cast<SDL_GameControllerButton>(ev.cbutton.button);
            if (play) {
                if (const char* name = SDL_GameControllerGetStringForButton(b)) press(e, name, down);
            } else if (down) {
                menuButton(e, b);
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYHATMOTION:
        case SDL_JOYBALLMOTION:
            return true;  // the controller events above say the same in the pad's terms
        default:
            return false;
    }
}

void Gamepad::endPoll(eng::Engine& e, bool play, float dt) {
    eng::Input& in = e.input();
    if (wasPlay_ && !play) releaseAll(e);  // a dialog came up: nothing stays held under it
    wasPlay_ = play;
    if (pads_.empty()) return;
    if (play) {
        stickDir_ = -1;
        const eng::vec2 move =
            shaped(axis_[SDL_CONTROLLER_AXIS_LEFTX], axis_[SDL_CONTROLLER_AXIS_LEFTY], bindings.deadZone);
        // A stick's y grows downwards; forward and looking up are positive.
        if (!bindings.moveX.empty()) in.addAxis(bindings.moveX, move.x, 1.0f);
        if (!bindings.moveY.empty()) in.addAxis(bindings.moveY, -move.y, 1.0f);
        const eng::vec2 look =
            shaped(axis_[SDL_CONTROLLER_AXIS_RIGHTX], axis_[SDL_CONTROLLER_AXIS_RIGHTY], bindings.deadZone);
        const float step = bindings.lookSpeed * std::clamp(dt, 0.0f, 0.1f);
        constexpr float kUnbounded = 1e9f;
        if (!bindings.lookX.empty()) in.addAxis(bindings.lookX, look.x * step, kUnbounded);
        if (!bindings.lookY.empty()) in.addAxis(bindings.lookY, -look.y * step, kUnbounded);
        for (int a : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            press(e, triggerName(a), axis_[a] > kTriggerPress);
        return;
    }
    // The menus: nothing moves or looks (written, so that a stick let go of in play reads 0), and
    // the left stick is a d-pad that repeats while held.
    for (const std::string* a : {&bindings.moveX, &bindings.moveY, &bindings.lookX, &bindings.lookY})
        if (!a->empty()) in.addAxis(*a, 0.0f, 1.0f);
    const float x = axis_[SDL_CONTROLLER_AXIS_LEFTX], y = axis_[SDL_CONTROLLER_AXIS_LEFTY];
    int dir = -1;
    if (std::max(std::abs(x), std::abs(y)) > kMenuTilt)
        dir = std::abs(x) > std::abs(y)
                  ? (x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                  : (y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP);
    if (dir != stickDir_) {
        stickDir_ = dir;
        stickRepeat_ = kFirstRepeat;
        if (dir >= 0) menuButton(e, static_cast<SDL_GameControllerButton>(dir));
    } else if (dir >= 0 && (stickRepeat_ -= dt) <= 0) {
        stickRepeat_ = kRepeat;
        menuButton(e, static_cast<SDL_GameControllerButton>(dir));
    }
}

}  // namespace render
