#pragma once
// Playing by touch. The first touch shows on-screen controls; a mouse or a key hides them again.
// In play (the game holds the pointer for looking around) a finger that goes down on the left
// half of the view moves (a stick around where it landed), one that goes down elsewhere on the
// view looks around as it drags, and the buttons on the right (fire, aim, reload, knife,
// grenade, as the bindings list them) hold the game's buttons or press keys while touched. A
// touch on the UI (the HUD's pause control) is the UI's. In the menus a finger is the pointer.
//
// Sizes follow the screen's height as the HUD does (the reference is 1080 pixels high), each
// button at least kMinButton pixels across, inside the safe area.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Painter.h"

namespace render {

struct TouchBindings {
    struct Entry {
        std::string label;           // drawn on the button
        std::string button;          // the game's button it holds, or
        std::vector<eng::Key> keys;  // the key it presses (each touch the next of the list)
    };
    std::vector<Entry> buttons;  // the first is the large fire button, the rest ring it
    std::string moveX, moveY;    // axes of the move stick (+1 right / forward)
    std::string lookX, lookY;    // look axes, per frame (positive right / up)
    float lookPerPixel = 0.1f;   // look-axis units per pixel dragged at 1080 pixels high
};

class TouchControls {
public:
    static constexpr float kMinButton = 48.0f;  // pixels across, at any screen size
    static constexpr size_t kMaxButtons = 6;    // places on the screen

    TouchBindings bindings;

    struct Control {
        eng::vec2 centre{0, 0};
        float radius = 0;
    };
    struct Layout {
        Control stick;                 // the move stick's base, where it rests
        std::vector<Control> buttons;  // in the order of the bindings
    };
    Layout layout(eng::vec2 screen) const;
    static float scale(eng::vec2 screen);

    // The first touch shows the controls; hide() (a mouse or a key) takes them away.
    bool shown() const { return shown_; }
    void hide(eng::Engine& e);

    enum class Result { NotTouch, Handled, AsMouse };
    // One event. Touches in the menus come back as the mouse event a click there would be
    // (AsMouse, with `mouse` set, in window coordinates); the mouse events SDL makes of touches
    // are dropped (Handled), as the touch itself is handled.
    Result handle(const SDL_Event& ev, eng::Engine& e, eng::vec2 drawable, eng::vec2 window, bool play,
                  SDL_Event& mouse);
    // Ends a poll: the stick's axes and the look of this frame.
    void endPoll(eng::Engine& e, eng::vec2 drawable);
    void draw(Painter& p, bool play) const;

    // For tests: the pixel position of a button's centre, or of the stick's base.
    eng::vec2 buttonCentre(eng::vec2 screen, size_t i) const { return layout(screen).buttons.at(i).centre; }

private:
    enum class Role { Stick, Look, Button, Ui };
    struct Finger {
        SDL_FingerID id = 0;
        Role role = Role::Look;
        eng::vec2 start{0, 0}, at{0, 0};
        size_t button = 0;
        bool play = false;  // went down in play (a UI finger then goes to the UI directly)
    };
    Finger* finger(SDL_FingerID id);
    void press(eng::Engine& e, size_t button, bool down);
    void releaseAll(eng::Engine& e);

    bool shown_ = false;
    bool wasPlay_ = false;
    std::vector<Finger> fingers_;
    std::vector<size_t> cycle_;  // next key of each button's key list
    eng::vec2 look_{0, 0};       // pixels dragged this poll
};

}  // namespace render
