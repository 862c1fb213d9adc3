// Gamepads through SDL's game controller API, driven by SDL's virtual joystick (no display
// needed): in play the sticks, triggers and buttons drive the bindings' axes, buttons and keys;
// in the menus the d-pad and the left stick move the focus, A presses and B goes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Gamepad.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"
#include "support/VirtualPad.h"

namespace {

// Filled by PadProbe::Hit and read by the menu test. It sits outside the fixture because the
// engine creates the probe from JSON, so the test holds no pointer to it; SetUp empties it so that
// no presses carry over from an earlier test.
std::vector<std::string> pressed;

class PadProbe : public eng::Component {
public:
    // Makes Hit callable by name, which is how the onClick entries in the menu JSON reach it.
    static void bind(eng::Binder<PadProbe>& b) { b.method("Hit", &PadProbe::Hit); }
    void Hit(std::string what) { pressed.push_back(what); }
};

// The name serves both as the object's name and as the argument passed to Hit, so focus checks and
// recorded presses use the same word. Buttons are 300 wide and placed 600 apart, so they never
// overlap: Back spans -750 to -450 and Play -150 to 150.
std::string button(const char* name, int x, bool cancel = false) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [)" +
           std::to_string(x) + R"(, 0]},
      {"type": "Image"},
      {"type": "Button", "cancel": )" +
           (cancel ? "true" : "false") +
           R"(, "onClick": [{"target": "#probe", "type": "PadProbe", "method": "Hit", "arg": ")" + name +
           R"("}]}]})";
}
// Back comes first and all three are the same size, which decides where the focus first appears.
// Only Back is a cancel control, so B has exactly one button to find.
const std::string kMenu =
    R"({"objects": [{"id": "probe", "name": "Probe", "components": [{"type": "PadProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
    button("Back", -600, true) + "," + button("Play", 0) + "," + button("Shop", 600) + "]}]}";

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registrations have to come before loadJson, since the menu names these component
        // types as text.
        ui::registerTypes();
        eng::TypeRegistry::instance().add<PadProbe>("PadProbe");
        pressed.clear();
        using K = eng::Key;
        // Each control binds either to a button name or, like y with its empty name, to a list of
        // keys. The last two numbers are the look speed, 60 units a second, and the dead zone,
        // 0.2; the expected values of the stick test are worked out from them.
        pad.bindings = {{{"righttrigger", "Fire1", {}},
                         {"lefttrigger", "Aim", {}},
                         {"x", "Reload", {}},
                         {"y", "", {K::Num2, K::Num1}},
                         {"start", "Pause", {}}},
                        "Horizontal",
                        "Vertical",
                        "Mouse X",
                        "Mouse Y",
                        60.0f,
                        0.2f};
        // The pad is opened before the virtual device exists, so the device arrives as one plugged
        // in during play.
        ASSERT_TRUE(pad.open());
        vpad = std::make_unique<test::VirtualPad>();
        if (!vpad->ok()) GTEST_SKIP() << "SDL has no virtual joystick here";
        // The new device is noticed only in a poll, so one frame must pass before connected() can
        // count it.
        frame(true);
        ASSERT_EQ(pad.connected(), 1) << "the pad was plugged in";
    }
    void TearDown() override {
        // The virtual device goes before the pad is closed. This also runs after a skip or a
        // failed open, when vpad may still be null, and resetting it then does nothing.
        vpad.reset();
        pad.close();
    }
    // One poll of the pad and the frame that reads it.
    void frame(bool play, float dt = 1 / 60.0f) {
        // The poll must come before the step: it writes the pad's state into the input, and the
        // step is the frame that sees it.
        test::VirtualPad::poll(pad, world.engine(), play, dt);
        world.step();
    }
    // Takes two frames, one with the button down and one with it up. On return the input shows the
    // release frame, so a "down" edge from the press is already gone; tests that need that edge
    // set the button themselves.
    void press(SDL_GameControllerButton b, bool play) {
        vpad->button(b, true);
        frame(play);
        vpad->button(b, false);
        frame(play);
    }
    eng::Input& in() { return world.input(); }

    test::TestWorld world;
    render::Gamepad pad;
    std::unique_ptr<test::VirtualPad> vpad;
};

TEST_F(GamepadTest, InPlayTriggersAndButtonsDriveTheGamesButtonsAndKeys) {
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    frame(true);
    EXPECT_TRUE(in().getButtonDown("Fire1"));
    EXPECT_FALSE(in().getButton("Aim"));
    // The trigger counts as a button with a threshold: 0.3 already releases it, well before it is
    // back at rest, while 0.8 on the other one presses.
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);  // let back below half way
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8f);
    frame(true);
    EXPECT_TRUE(in().getButtonUp("Fire1"));
    EXPECT_TRUE(in().getButton("Aim"));

    vpad->button(SDL_CONTROLLER_BUTTON_X, true);
    frame(true);
    EXPECT_TRUE(in().getButtonDown("Reload"));
    vpad->button(SDL_CONTROLLER_BUTTON_X, false);
    frame(true);
    EXPECT_TRUE(in().getButtonUp("Reload"));

    // A list of keys: each press the next one (to the knife, back to the gun).
    for (eng::Key k : {eng::Key::Num2, eng::Key::Num1, eng::Key::Num2}) {
        // The third round expects Num2 again, so the list wraps round after its last key. The
        // release in between is needed to make the next press a new one.
        vpad->button(SDL_CONTROLLER_BUTTON_Y, true);
        frame(true);
        EXPECT_TRUE(in().getKeyDown(k)) << eng::keyName(k);
        vpad->button(SDL_CONTROLLER_BUTTON_Y, false);
        frame(true);
    }

    // Unplugged with the trigger held: nothing stays held.
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    frame(true);
    ASSERT_TRUE(in().getButton("Fire1"));
    // The left trigger is still at 0.8 from earlier, so both Fire1 and Aim are held at this point,
    // and no release is ever sent for either.
    vpad->unplug();
    frame(true);
    EXPECT_EQ(pad.connected(), 0);
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FALSE(in().getButton("Aim"));
}

TEST_F(GamepadTest, InPlayTheSticksMoveAndLookPastTheDeadZone) {
    struct Case {
        const char* what;
        // Stick positions as SDL gives them, where up is negative. The expected vertical and lookY
        // have the opposite sign, so ly = -1 gives vertical 1.
        float lx, ly, rx, ry;
        float horizontal, vertical, lookX, lookY;  // look at 60 units a second, 0.02 s
    };
    // Past the dead zone the rest of the travel is rescaled to 0..1 and squared. For 0.6: (0.6 -
    // 0.2) / 0.8 = 0.5, squared 0.25. Look then multiplies by speed and time: 0.25 * 60 * 0.02 =
    // 0.3, and at full tilt 1 * 60 * 0.02 = 1.2.
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, 0, 0, 0, 0},
        {"inside the dead zone", 0.15f, -0.1f, 0.1f, 0.15f, 0, 0, 0, 0},
        {"full right", 1, 0, 1, 0, 1, 0, 1.2f, 0},
        {"full up: forward, looking up", 0, -1, 0, -1, 0, 1, 0, 1.2f},
        {"full down", 0, 1, 0, 1, 0, -1, 0, -1.2f},
        {"part way: finer near the centre", 0.6f, 0, 0.6f, 0, 0.25f, 0, 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, c.lx);
        vpad->axis(SDL_CONTROLLER_AXIS_LEFTY, c.ly);
        vpad->axis(SDL_CONTROLLER_AXIS_RIGHTX, c.rx);
        vpad->axis(SDL_CONTROLLER_AXIS_RIGHTY, c.ry);
        frame(true, 0.02f);
        // SDL holds axes as 16-bit integers, so a value such as 0.6 comes back slightly rounded;
        // hence a tolerance instead of equality.
        EXPECT_NEAR(in().getAxis("Horizontal"), c.horizontal, 2e-3f);
        EXPECT_NEAR(in().getAxis("Vertical"), c.vertical, 2e-3f);
        EXPECT_NEAR(in().getAxis("Mouse X"), c.lookX, 2e-3f);
        EXPECT_NEAR(in().getAxis("Mouse Y"), c.lookY, 2e-3f);
    }
    // The stick on top of the keys stays within the axis' range.
    world.input().setAxis("Horizontal", 1.0f);
    // Keys and stick both ask for full right; the sum of 2 has to be held to 1.
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame(true);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 1.0f);
}

TEST_F(GamepadTest, InTheMenusThePadMovesTheFocusPressesAndGoesBack) {
    ASSERT_TRUE(world.loadJson("Menu", kMenu));
    world.step();
    ui::Focus& focus = ui::Focus::of(world.engine());
    auto focused = [&] {
        ui::Selectable* s = focus.focused(world.engine());
        return s ? s->gameObject().name() : std::string("none");
    };
    EXPECT_FALSE(focus.shown());
    // The first move only reveals the focus on Back; it does not also step on to Play.
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_TRUE(focus.shown()) << "the pad shows where the focus is";
    EXPECT_EQ(focused(), "Back") << "the first of the largest";
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(focused(), "Play");
    // The left stick held right: one move, then repeats after a while.
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    frame(false, 0.1f);
    EXPECT_EQ(focused(), "Shop");
    // The stick must be seen at the centre for a frame before the push to the left.
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    frame(false);
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    frame(false, 0.1f);
    EXPECT_EQ(focused(), "Play");
    // 0.2 s after the move is too soon to repeat; the further 0.25 s in the next frame is enough.
    frame(false, 0.2f);
    EXPECT_EQ(focused(), "Play") << "not repeated yet";
    frame(false, 0.25f);
    EXPECT_EQ(focused(), "Back") << "repeated while held";
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    // Moves from Back to Play, so A hits Play. B then hits Back although the focus is elsewhere.
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    press(SDL_CONTROLLER_BUTTON_A, false);
    press(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Play", "Back"}));
    EXPECT_FALSE(in().getKeyDown(eng::Key::Escape));
    // Without a cancel control in reach, B is the back key.
    world.find("Canvas/Back").setActive(false);
    // Set by hand instead of through press(), because getKeyDown is true only in the frame of the
    // press.
    vpad->button(SDL_CONTROLLER_BUTTON_B, true);
    frame(false);
    EXPECT_TRUE(in().getKeyDown(eng::Key::Escape));
    vpad->button(SDL_CONTROLLER_BUTTON_B, false);
    frame(false);
    EXPECT_FALSE(in().getKey(eng::Key::Escape));
    vpad->button(SDL_CONTROLLER_BUTTON_START, true);
    frame(false);
    EXPECT_FALSE(in().getKeyDown(eng::Key::Escape)) << "start is not the back key";
    vpad->button(SDL_CONTROLLER_BUTTON_START, false);
    frame(false);
    EXPECT_EQ(pressed.size(), 2u);
    // The game's buttons are not driven in the menus.
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    // press() ends on the release frame, so a Reload driven by mistake would show up as
    // getButtonUp, while the trigger is still held for the Fire1 check.
    press(SDL_CONTROLLER_BUTTON_X, false);
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FALSE(in().getButtonUp("Reload"));
}

TEST_F(GamepadTest, ADialogComingUpLetsGoOfWhatThePadHeldInPlay) {
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    vpad->axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    frame(true);
    ASSERT_TRUE(in().getButton("Fire1"));
    ASSERT_FLOAT_EQ(in().getAxis("Vertical"), 1.0f);
    // Trigger and stick have not moved; only the play flag changes, and that alone must release
    // the button and zero the axis.
    frame(false);
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 0.0f) << "no walking on behind a dialog";
}

}  // namespace
