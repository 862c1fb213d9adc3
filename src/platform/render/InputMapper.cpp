/*
 * Loads the table that binds keys, mouse, pad and touch to named buttons and axes, and turns SDL
 * events into the engine's input. For each poll the order is beginPoll, handle for every event,
 * then endPoll: beginPoll clears what belongs to one poll, handle passes presses on at once while
 * summing motion and wheel, and endPoll turns the sums and the held keys into axis values.
 * keyHeld_ lasts across polls, keyDownThisPoll_ does not. A left press that lands on the UI is
 * kept from the game until its release.
 */
#include "platform/render/InputMapper.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/ui/PointerInput.h"

namespace render {

// Scancodes name positions on the keyboard, not letters, so W, A, S and D stay together under the
// same fingers on any layout. A key without a case here becomes Unknown, which handle() drops, so
// a new key needs a case before a binding to it can work.
eng::Key keyFromScancode(SDL_Scancode sc) {
    using eng::Key;
    switch (sc) {
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        // Both enter keys give Return, so one binding answers to either.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_E:
            return Key::E;
        case SDL_SCANCODE_F:
            return Key::F;
        case SDL_SCANCODE_G:
            return Key::G;
        case SDL_SCANCODE_Q:
            return Key::Q;
        case SDL_SCANCODE_R:
            return Key::R;
        case SDL_SCANCODE_M:
            return Key::M;
        case SDL_SCANCODE_P:
            return Key::P;
        case SDL_SCANCODE_1:
            return Key::Num1;
        case SDL_SCANCODE_2:
            return Key::Num2;
        case SDL_SCANCODE_3:
            return Key::Num3;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F12:
            return Key::F12;
        default:
            return Key::Unknown;
    }
}

// The quoted names are the field names looked for in buttons.json; renaming one here means
// changing the file too.
void InputMap::ButtonEntry::bind(eng::RecordBinder<ButtonEntry>& b) {
    b.field("button", &ButtonEntry::button);
    b.field("key", &ButtonEntry::key);
    b.field("mouse", &ButtonEntry::mouse);
    b.field("about", &ButtonEntry::about);
}

void InputMap::AxisEntry::bind(eng::RecordBinder<AxisEntry>& b) {
    b.field("axis", &AxisEntry::axis);
    b.field("positive", &AxisEntry::positive);
    b.field("negative", &AxisEntry::negative);
}

void InputMap::PadEntry::bind(eng::RecordBinder<PadEntry>& b) {
    b.field("pad", &PadEntry::pad);
    b.field("button", &PadEntry::button);
    b.field("keys", &PadEntry::keys);
    b.field("about", &PadEntry::about);
}

void InputMap::PadTable::bind(eng::RecordBinder<PadTable>& b) {
    b.field("about", &PadTable::about);
    b.field("buttons", &PadTable::buttons);
    b.field("moveX", &PadTable::moveX);
    b.field("moveY", &PadTable::moveY);
    b.field("lookX", &PadTable::lookX);
    b.field("lookY", &PadTable::lookY);
    b.field("lookSpeed", &PadTable::lookSpeed);
    b.field("deadZone", &PadTable::deadZone);
}

void InputMap::TouchEntry::bind(eng::RecordBinder<TouchEntry>& b) {
    b.field("label", &TouchEntry::label);
    b.field("button", &TouchEntry::button);
    b.field("keys", &TouchEntry::keys);
    b.field("about", &TouchEntry::about);
}

void InputMap::TouchTable::bind(eng::RecordBinder<TouchTable>& b) {
    b.field("about", &TouchTable::about);
    b.field("buttons", &TouchTable::buttons);
    b.field("moveX", &TouchTable::moveX);
    b.field("moveY", &TouchTable::moveY);
    b.field("lookX", &TouchTable::lookX);
    b.field("lookY", &TouchTable::lookY);
    b.field("lookPerPixel", &TouchTable::lookPerPixel);
}

void InputMap::Table::bind(eng::RecordBinder<Table>& b) {
    b.field("about", &Table::about);
    b.field("buttons", &Table::buttons);
    b.field("axes", &Table::axes);
    b.field("mouseX", &Table::mouseX);
    b.field("mouseY", &Table::mouseY);
    b.field("mouseWheel", &Table::mouseWheel);
    b.field("pad", &Table::pad);
    b.field("touch", &Table::touch);
}

namespace {
// SDL treats the triggers as axes, so its button lookup does not know them and they are accepted
// by name.
bool isPadControl(const std::string& name) {
    return name == "lefttrigger" || name == "righttrigger" ||
           SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}
}  // namespace

// Reads and checks the whole table into locals and assigns the members only at the very end. Any
// error is logged and returns early, so a bad entry leaves the map as it was initialised, never
// half filled.
InputMap::InputMap() {
    const auto file = eng::engine().options().assetsDir / "input" / "buttons.json";
    auto fail = [&](const std::string& what) {
        eng::Log::error("input map: \"" + file.string() + "\": " + what);
    };
    Table t;
    std::string err;
    if (!eng::recordFromFile(file, t, err)) {
        eng::Log::error("input map: " + err);
        return;
    }
    auto keyOf = [](const std::string& name) { return eng::keyFromName(name); };
    decltype(keys_) keys;
    decltype(mouse_) mouse;
    for (size_t i = 0; i < t.buttons.size(); ++i) {
        const ButtonEntry& b = t.buttons[i];
        const std::string at = "buttons: element " + std::to_string(i) + ": ";
        // The two empty() results are equal when both fields are given or both are missing, so
        // this one comparison rejects either case. A key of "Space" with a mouse of "left" gives
        // false == false and fails.
        if (b.button.empty() || b.key.empty() == b.mouse.empty()) {
            fail(at + "needs a \"button\" and one \"key\" or \"mouse\"");
            return;
        }
        if (!b.key.empty()) {
            const eng::Key k = keyOf(b.key);
            if (k == eng::Key::Unknown) {
                fail(at + "no key \"" + b.key + "\"");
                return;
            }
            keys.emplace_back(k, b.button);
        } else {
            // -1 marks an unknown name, as SDL's button numbers are positive.
            const int m = b.mouse == "left"     ? SDL_BUTTON_LEFT
                          : b.mouse == "right"  ? SDL_BUTTON_RIGHT
                          : b.mouse == "middle" ? SDL_BUTTON_MIDDLE
                                                : -1;
            if (m < 0) {
                fail(at + "\"mouse\" is \"left\", \"right\" or \"middle\", not \"" + b.mouse + "\"");
                return;
            }
            mouse.emplace_back(m, b.button);
        }
    }
    decltype(axes_) axes;
    for (size_t i = 0; i < t.axes.size(); ++i) {
        const AxisEntry& a = t.axes[i];
        const std::string at = "axes: element " + std::to_string(i) + ": ";
        if (a.axis.empty()) {
            fail(at + "needs an \"axis\"");
            return;
        }
        Axis axis{a.axis, {}, {}};
        // Both lists go through the same check, and the pointer tells which side a key belongs to.
        // Either list may be empty; that side then adds nothing to the axis.
        for (auto* side : {&a.positive, &a.negative})
            for (const std::string& n : *side) {
                const eng::Key k = keyOf(n);
                if (k == eng::Key::Unknown) {
                    fail(at + "no key \"" + n + "\"");
                    return;
                }
                (side == &a.positive ? axis.positive : axis.negative).push_back(k);
            }
        axes.push_back(std::move(axis));
    }
    // A pad's control or a touch button holds a button or presses keys, not both.
    auto keysOf = [&](const std::string& at, const std::string& button, const std::vector<std::string>& names,
                      std::vector<eng::Key>& out) {
        // Same test as for the buttons above: equal means both or neither. With a button given,
        // names is empty and the loop below does nothing.
        if (button.empty() == names.empty()) {
            fail(at + "needs one \"button\" or \"keys\"");
            return false;
        }
        for (const std::string& n : names) {
            const eng::Key k = keyOf(n);
            if (k == eng::Key::Unknown) {
                fail(at + "no key \"" + n + "\"");
                return false;
            }
            out.push_back(k);
        }
        return true;
    };
    // Filled by position, so the order must match the members of PadBindings. Swapping two of the
    // axis names would still compile and only show up as wrong controls.
    PadBindings pad{{}, t.pad.moveX, t.pad.moveY, t.pad.lookX, t.pad.lookY, t.pad.lookSpeed, t.pad.deadZone};
    for (size_t i = 0; i < t.pad.buttons.size(); ++i) {
        const PadEntry& p = t.pad.buttons[i];
        const std::string at = "pad: buttons: element " + std::to_string(i) + ": ";
        if (!isPadControl(p.pad)) {
            fail(at + "no pad control \"" + p.pad + "\"");
            return;
        }
        PadBindings::Entry en{p.pad, p.button, {}};
        if (!keysOf(at, p.button, p.keys, en.keys)) return;
        pad.entries.push_back(std::move(en));
    }
    // Written as negated ranges so that NaN fails as well, since every comparison with it is
    // false. A dead zone of 0.99 passes, 1 does not.
    if (!(t.pad.deadZone >= 0 && t.pad.deadZone < 1) || !(t.pad.lookSpeed >= 0)) {
        fail("pad: \"deadZone\" is from 0 to below 1 and \"lookSpeed\" not negative");
        return;
    }
    TouchBindings touch{{}, t.touch.moveX, t.touch.moveY, t.touch.lookX, t.touch.lookY, t.touch.lookPerPixel};
    for (size_t i = 0; i < t.touch.buttons.size(); ++i) {
        const TouchEntry& b = t.touch.buttons[i];
        const std::string at = "touch: buttons: element " + std::to_string(i) + ": ";
        TouchBindings::Entry en{b.label, b.button, {}};
        if (!keysOf(at, b.button, b.keys, en.keys)) return;
        touch.buttons.push_back(std::move(en));
    }
    if (touch.buttons.size() > TouchControls::kMaxButtons) {
        fail("touch: at most " + std::to_string(TouchControls::kMaxButtons) + " buttons fit on the screen");
        return;
    }
    // From here on nothing can fail, so the members change together.
    pad_ = std::move(pad);
    touch_ = std::move(touch);
    keys_ = std::move(keys);
    mouse_ = std::move(mouse);
    axes_ = std::move(axes);
    mouseX_ = t.mouseX;
    mouseY_ = t.mouseY;
    mouseWheel_ = t.mouseWheel;
}

// The first match wins, so a key listed twice presses only its first button. Null means unbound,
// which button() ignores. The pointer leads into keys_ and is good only while the map lives
// unchanged.
const std::string* InputMap::keyButton(eng::Key k) const {
    for (auto& [key, name] : keys_)
        if (key == k) return &name;
    return nullptr;
}

const std::string* InputMap::mouseButton(int sdlButton) const {
    for (auto& [b, name] : mouse_)
        if (b == sdlButton) return &name;
    return nullptr;
}

namespace {
// SDL numbers left, middle and right 1, 2 and 3, while the engine's input is given 0, 2 and 1 for
// them. Other buttons give -1 and are not reported as mouse buttons.
int mouseIndex(int b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

void InputMapper::button(eng::Engine& e, const std::string* name, bool down) {
    // The engine's input keeps a press and release that both come before the next frame.
    if (name) e.input().setButton(*name, down);
}

// keyHeld_ is left alone: a key held down sends no new press, so clearing it here would stop
// movement after one poll.
void InputMapper::beginPoll(eng::Engine&) {
    keyDownThisPoll_.clear();
    motion_ = {0, 0};
    wheel_ = 0.0f;
}

// Returns false only when the program or window is asked to close; ignored events return true as
// well. Key and button changes reach the engine immediately, while motion and wheel wait for
// endPoll().
bool InputMapper::handle(const SDL_Event& ev, eng::Engine& e, bool mouseCaptured) {
    eng::Input& in = e.input();
    switch (ev.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(e);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key counts as one press.
            if (ev.key.repeat) return true;
            eng::Key k = keyFromScancode(ev.key.keysym.scancode);
            if (k == eng::Key::Unknown) return true;
            const bool down = ev.type == SDL_KEYDOWN;
            if (down) {
                in.pressKey(k);
                keyHeld_.insert(k);
                // Remembers the press even if the release arrives in the same poll and takes the
                // key out of keyHeld_ again; endPoll() looks at both.
                keyDownThisPoll_.push_back(k);
                // Noted in addition to the ordinary key press, and only while the mouse is
                // captured.
                if (k == eng::Key::Escape && mouseCaptured) escape_ = true;
            } else {
                in.releaseKey(k);
                keyHeld_.erase(k);
            }
            button(e, InputMap::of(e).keyButton(k), down);
            return true;
        }
        case SDL_MOUSEMOTION: {
            // Only a captured mouse looks around: a free pointer moving to a button must not
            // turn the view.
            if (mouseCaptured) {
                // Summed, as one poll can bring several motions: 3 and then 4 make 7. These are
                // relative counts and are not multiplied by pixelScale, unlike the positions
                // below.
                motion_ += eng::vec2(static_cast<float>(ev.motion.xrel), static_cast<float>(ev.motion.yrel));
            } else {
                // Window coordinates become drawable pixels: at a scale of 2, (100, 50) becomes
                // (200, 100).
                eng::vec2 px(ev.motion.x * pixelScale.x, ev.motion.y * pixelScale.y);
                in.setMousePosition(px);
                if (pointerToUi) ui::PointerInput::of(e).move(e, px);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            eng::vec2 px(ev.button.x * pixelScale.x, ev.button.y * pixelScale.y);
            if (!mouseCaptured) in.setMousePosition(px);
            const bool left = ev.button.button == SDL_BUTTON_LEFT;
            // A left press on the UI is the UI's until its release: pressing a dialog's button
            // is not also a shot.
            const bool forUi = pointerToUi && !mouseCaptured && left;
            // Decided once, at the press. Dragging off a dialog before letting go still keeps the
            // release from the game, and a press that began in the world still delivers its
            // release when it ends over the UI.
            if (forUi && down) uiPress_ = ui::raycast(e, px).object != nullptr;
            // Must be read before the next line clears uiPress_; the other way round the game
            // would get a release without its press. Right and middle buttons are never held back.
            const bool uiOnly = left && uiPress_;
            if (left && !down) uiPress_ = false;
            if (!uiOnly) {
                int idx = mouseIndex(ev.button.button);
                if (idx >= 0) in.setMouseButton(idx, down);
                button(e, InputMap::of(e).mouseButton(ev.button.button), down);
            }
            // The UI hears of the press even when it hit nothing, so here the game and the UI may
            // both receive it.
            if (forUi) {
                if (down)
                    ui::PointerInput::of(e).down(e, px);
                else
                    ui::PointerInput::of(e).up(e, px);
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const float y = static_cast<float>(ev.wheel.y);
            // A flipped wheel reports the opposite sign; turning it back makes a given wheel
            // movement mean the same under either setting.
            wheel_ += ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y;
            return true;
        }
        default:
            return true;
    }
}

// Call it after the last event of the poll. Every bound axis is set each time, including to 0, so
// a mouse that has stopped or a key let go does not leave its old value behind.
void InputMapper::endPoll(eng::Engine& e) {
    eng::Input& in = e.input();
    // A key tapped within this poll moves for the frame, as the engine shows it held for one.
    auto on = [&](eng::Key k) {
        return keyHeld_.count(k) != 0 ||
               std::find(keyDownThisPoll_.begin(), keyDownThisPoll_.end(), k) != keyDownThisPoll_.end();
    };
    const InputMap& map = InputMap::of(e);
    auto any = [&](const std::vector<eng::Key>& keys) { return std::any_of(keys.begin(), keys.end(), on); };
    // Each side counts once however many of its keys are down: two positive keys still give 1, and
    // one key on each side gives 1 - 1 = 0.
    for (const InputMap::Axis& a : map.axes())
        in.setAxis(a.name, (any(a.positive) ? 1.0f : 0.0f) - (any(a.negative) ? 1.0f : 0.0f));
    // Screen y grows downwards; looking up is positive.
    if (!map.mouseX().empty()) in.setAxis(map.mouseX(), motion_.x * mouseSensitivity);
    if (!map.mouseY().empty()) in.setAxis(map.mouseY(), -motion_.y * mouseSensitivity);
    if (!map.mouseWheel().empty()) in.setAxis(map.mouseWheel(), wheel_);
}

// Empties the mapper's own key lists together with the engine's state, because endPoll() drives
// the axes from them; a key left in keyHeld_ would hold its axis at 1 while the engine shows it
// released. A key still physically down has to be pressed anew, since its repeats are ignored.
void InputMapper::releaseAll(eng::Engine& e) {
    e.input().releaseAll();
    keyDownThisPoll_.clear();
    keyHeld_.clear();
}

}  // namespace render
