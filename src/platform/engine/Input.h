#pragma once
// Keys and the virtual buttons and axes of the touch/keyboard layer. The window driver and
// tests inject; components query. "Down" means it went down in this frame.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Math.h"

namespace eng {

enum class Key {
    Unknown,
    Escape,
    Delete,
    Return,
    Space,
    Tab,
    Backspace,
    LeftShift,
    W,
    A,
    S,
    D,
    E,
    F,
    G,
    Q,
    R,
    M,
    P,
    Num1,
    Num2,
    Num3,
    Up,
    Down,
    Left,
    Right,
    F1,
    F12,
};

Key keyFromName(std::string_view name);  // "Delete", "Escape", "W", "1" ...
std::string_view keyName(Key k);

class Input {
public:
    // Queries.
    bool getKey(Key k) const { return held_.count(k) != 0; }
    bool getKeyDown(Key k) const { return down_.count(k) != 0; }
    bool getKeyUp(Key k) const { return up_.count(k) != 0; }
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    float getAxis(std::string_view name) const;
    vec2 mousePosition() const { return mouse_; }  // pixels from the top-left corner
    bool mouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseDown_[button]; }

    // Injection. Changes become visible at the next beginFrame().
    void pressKey(Key k);
    void releaseKey(Key k);
    void setButton(std::string_view name, bool held);
    void setAxis(std::string_view name, float value);
    void setMousePosition(vec2 p) { mouse_ = p; }
    void setMouseButton(int button, bool down);
    void releaseAll();

    // Frame step: works out what went down and up since the last frame.
    void beginFrame();

private:
    std::unordered_set<Key> held_, down_, up_, pendingDown_, pendingUp_, pendingHeld_;
    std::unordered_map<std::string, bool> buttons_, pendingButtons_;
    std::unordered_set<std::string> buttonsDown_, buttonsUp_;
    std::unordered_map<std::string, float> axes_, pendingAxes_;
    vec2 mouse_{0, 0};
    bool mouseDown_[3] = {false, false, false};
};

}  // namespace eng
