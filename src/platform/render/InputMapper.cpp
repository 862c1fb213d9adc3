#include "platform/render/InputMapper.h"

#include <algorithm>

#include "platform/ui/PointerInput.h"

namespace render {

eng::Key keyFromScancode(SDL_Scancode sc) {
    using eng::Key;
    switch (sc) {
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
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

namespace {
const char* keyButton(eng::Key k) {
    switch (k) {
        case eng::Key::G:
            return "ThrowGrenade";
        case eng::Key::Space:
            return "Jump";
        case eng::Key::F:
            return "Melee";  // a gun's melee strike
        default:
            return nullptr;
    }
}
const char* mouseButton(int b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return "Fire1";
        case SDL_BUTTON_RIGHT:
            return "Aim";
        default:
            return nullptr;
    }
}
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

void InputMapper::button(eng::Engine& e, const char* name, bool down) {
    // The engine's input keeps a press and release that both come before the next frame.
    if (name) e.input().setButton(name, down);
}

void InputMapper::beginPoll(eng::Engine&) {
    keyDownThisPoll_.clear();
    motion_ = {0, 0};
}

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
            if (ev.key.repeat) return true;
            eng::Key k = keyFromScancode(ev.key.keysym.scancode);
            if (k == eng::Key::Unknown) return true;
            const bool down = ev.type == SDL_KEYDOWN;
            if (down) {
                in.pressKey(k);
                keyHeld_.insert(k);
                keyDownThisPoll_.push_back(k);
                if (k == eng::Key::Escape && mouseCaptured) escape_ = true;
            } else {
                in.releaseKey(k);
                keyHeld_.erase(k);
            }
            button(e, keyButton(k), down);
            return true;
        }
        case SDL_MOUSEMOTION: {
            // Only a captured mouse looks around: a free pointer moving to a button must not
            // turn the view.
            if (mouseCaptured) {
                motion_ += eng::vec2(static_cast<float>(ev.motion.xrel), static_cast<float>(ev.motion.yrel));
            } else {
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
            if (forUi && down) uiPress_ = ui::raycast(e, px).object != nullptr;
            const bool uiOnly = left && uiPress_;
            if (left && !down) uiPress_ = false;
            if (!uiOnly) {
                int idx = mouseIndex(ev.button.button);
                if (idx >= 0) in.setMouseButton(idx, down);
                button(e, mouseButton(ev.button.button), down);
            }
            if (forUi) {
                if (down)
                    ui::PointerInput::of(e).down(e, px);
                else
                    ui::PointerInput::of(e).up(e, px);
            }
            return true;
        }
        default:
            return true;
    }
}

void InputMapper::endPoll(eng::Engine& e) {
    eng::Input& in = e.input();
    // A key tapped within this poll moves for the frame, as the engine shows it held for one.
    auto on = [&](eng::Key k) {
        return keyHeld_.count(k) != 0 ||
               std::find(keyDownThisPoll_.begin(), keyDownThisPoll_.end(), k) != keyDownThisPoll_.end();
    };
    float h = 0, v = 0;
    if (on(eng::Key::D) || on(eng::Key::Right)) h += 1;
    if (on(eng::Key::A) || on(eng::Key::Left)) h -= 1;
    if (on(eng::Key::W) || on(eng::Key::Up)) v += 1;
    if (on(eng::Key::S) || on(eng::Key::Down)) v -= 1;
    in.setAxis("Horizontal", h);
    in.setAxis("Vertical", v);
    // Screen y grows downwards; looking up is a positive "Mouse Y".
    in.setAxis("Mouse X", motion_.x * mouseSensitivity);
    in.setAxis("Mouse Y", -motion_.y * mouseSensitivity);
}

void InputMapper::releaseAll(eng::Engine& e) {
    e.input().releaseAll();
    keyDownThisPoll_.clear();
    keyHeld_.clear();
}

}  // namespace render
