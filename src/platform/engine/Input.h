#pragma once
// Keys and the virtual buttons and axes of the touch/keyboard layer. The window driver and
// tests inject; components query. "Down" means it went down in this frame.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Math.h"

namespace eng {

// Lets the button table be searched with a string_view, without making a string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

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
    // Queries. Held is the state this frame; down and up are the edges since the last frame.
    bool getKey(Key k) const { return latched(keys_, k).held; }
    bool getKeyDown(Key k) const { return latched(keys_, k).down; }
    bool getKeyUp(Key k) const { return latched(keys_, k).up; }
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    float getAxis(std::string_view name) const;
    vec2 mousePosition() const { return mouse_; }  // pixels from the top-left corner
    // Mouse buttons 0 (left), 1 (right), 2 (middle): held, and went down or up this frame.
    bool mouseButtonDown(int button) const { return mouseLatch(button).held; }
    bool getMouseButtonDown(int button) const { return mouseLatch(button).down; }
    bool getMouseButtonUp(int button) const { return mouseLatch(button).up; }

    // Injection. Changes become visible at the next beginFrame().
    void pressKey(Key k);
    void releaseKey(Key k);
    void setButton(std::string_view name, bool held);
    void setAxis(std::string_view name, float value);
    // Adds to what was set for the next frame (a stick on top of the keys), kept within
    // [-limit, limit].
    void addAxis(std::string_view name, float value, float limit);
    void setMousePosition(vec2 p) { mouse_ = p; }
    void setMouseButton(int button, bool down);
    void releaseAll();

    // Frame step: works out what went down and up since the last frame.
    void beginFrame();

private:
    // One key or button. Every change between two frames is kept, so that a press and release
    // that both come before the next frame are still seen: held and down for that frame, up in
    // the one after it.
    struct Latch {
        bool held = false, down = false, up = false;
        bool releaseNext = false;    // the release of a tap, shown one frame late
        bool pending = false;        // the state after the changes since the last frame
        bool pressedSince = false;   // went down since the last frame
        bool releasedSince = false;  // a hold from before went up since the last frame
        bool tapped = false;         // went down and up again since the last frame
        void set(bool on);
        void frame();
    };
    template <class Map, class K>
    static const Latch& latched(const Map& m, const K& k) {
        static const Latch none;
        auto it = m.find(k);
        return it == m.end() ? none : it->second;
    }
    const Latch& mouseLatch(int button) const {
        static const Latch none;
        return button >= 0 && button < 3 ? mouseButtons_[button] : none;
    }

    std::unordered_map<Key, Latch> keys_;
    std::unordered_map<std::string, Latch, StringHash, std::equal_to<>> buttons_;
    Latch mouseButtons_[3];
    std::unordered_map<std::string, float> axes_, pendingAxes_;
    vec2 mouse_{0, 0};
};

}  // namespace eng
