#pragma once
// SDL events to the engine's input: keys, the virtual buttons and axes the game reads, the
// pointer for the UI's hit testing, and the captured mouse. Which key or mouse button drives which
// button, and which keys an axis, is the game's: assets/input/buttons.json (InputMap). Escape
// frees a captured mouse.
// A left press that lands on the UI (a free pointer over a raycast target) is the UI's alone.
//
// A press and release that both arrive between two frames still reach the game: the engine's
// input shows them held for one frame and released in the next.
#include <SDL.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Gamepad.h"
#include "platform/render/TouchControls.h"

namespace render {

eng::Key keyFromScancode(SDL_Scancode sc);

// The game's input map, read from the running engine's assets/input/buttons.json when first asked
// for. A file that is missing or bad is one error line, and nothing is then mapped.
class InputMap : public eng::Subsystem {
public:
    InputMap();
    static InputMap& of(eng::Engine& e) { return e.system<InputMap>(); }

    const std::string* keyButton(eng::Key k) const;  // the button a key drives, or null
    const std::string* mouseButton(int sdlButton) const;
    struct Axis {
        std::string name;
        std::vector<eng::Key> positive, negative;
    };
    const std::vector<Axis>& axes() const { return axes_; }
    const std::string& mouseX() const { return mouseX_; }
    const std::string& mouseY() const { return mouseY_; }
    const std::string& mouseWheel() const { return mouseWheel_; }  // notches per frame, away positive
    // What a gamepad and the on-screen touch controls drive ("pad" and "touch" in the file).
    const PadBindings& pad() const { return pad_; }
    const TouchBindings& touch() const { return touch_; }

    // The file's form.
    struct ButtonEntry {
        std::string button, key, mouse, about;
        static void bind(eng::RecordBinder<ButtonEntry>& b);
    };
    struct AxisEntry {
        std::string axis;
        std::vector<std::string> positive, negative;
        static void bind(eng::RecordBinder<AxisEntry>& b);
    };
    // A pad's control or a touch button: it holds a "button" or presses "keys" (the next one of
    // the list at each press).
    struct PadEntry {
        std::string pad, button, about;
        std::vector<std::string> keys;
        static void bind(eng::RecordBinder<PadEntry>& b);
    };
    struct PadTable {
        std::string about;
        std::vector<PadEntry> buttons;
        std::string moveX, moveY, lookX, lookY;
        float lookSpeed = 60.0f, deadZone = 0.2f;
        static void bind(eng::RecordBinder<PadTable>& b);
    };
    struct TouchEntry {
        std::string label, button, about;
        std::vector<std::string> keys;
        static void bind(eng::RecordBinder<TouchEntry>& b);
    };
    struct TouchTable {
        std::string about;
        std::vector<TouchEntry> buttons;
        std::string moveX, moveY, lookX, lookY;
        float lookPerPixel = 0.1f;
        static void bind(eng::RecordBinder<TouchTable>& b);
    };
    struct Table {
        std::string about;
        std::vector<ButtonEntry> buttons;
        std::vector<AxisEntry> axes;
        std::string mouseX, mouseY, mouseWheel;
        PadTable pad;
        TouchTable touch;
        static void bind(eng::RecordBinder<Table>& b);
    };

private:
    std::vector<std::pair<eng::Key, std::string>> keys_;
    std::vector<std::pair<int, std::string>> mouse_;
    std::vector<Axis> axes_;
    std::string mouseX_, mouseY_, mouseWheel_;
    PadBindings pad_;
    TouchBindings touch_;
};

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
    void button(eng::Engine& e, const std::string* name, bool down);
    std::vector<eng::Key> keyDownThisPoll_;
    std::unordered_set<eng::Key> keyHeld_;  // held now, for the axes
    eng::vec2 motion_{0, 0};
    float wheel_ = 0.0f;  // wheel notches this poll, away from the player positive
    bool escape_ = false;
    bool uiPress_ = false;  // the left button went down on the UI and is not yet released
};

}  // namespace render
