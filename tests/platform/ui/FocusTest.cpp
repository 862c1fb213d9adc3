// Moving through the controls without a pointer: the first move shows the focus on the largest
// control in reach, moves go to the nearest control that way, activate presses, back presses the
// cancel button in reach, a popup's backdrop hides what is under it, and a focused slider steps.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Slider.h"

using uitest::UiTest;
using Calls = std::vector<std::string>;

namespace {

// Builds one scene object as JSON text. Its click calls Hit on the probe with the button's own
// name, so a press of Play reads "p:Play" in take(). The name goes in unescaped, so it must not
// hold quotes or backslashes.
std::string button(const char* name, int w, int h, int x, int y, bool cancel = false) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
      {"type": "RectTransform", "sizeDelta": [)" +
           std::to_string(w) + ", " + std::to_string(h) + R"(], "anchoredPosition": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(]},
      {"type": "Image"},
      {"type": "Button", "cancel": )" +
           (cancel ? "true" : "false") +
           R"(, "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": ")" + name +
           R"("}]}]})";
}

// Play (the largest) in the middle; Left and Right beside it, Up above, Far up-right; Back with
// cancel at the top left; Gone switched off; a popup with its own Ok and No (cancel).
const std::string kScene =
    R"({"objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
    button("Play", 400, 120, 0, 0) + "," + button("Left", 200, 100, -500, 0) + "," +
    button("Right", 200, 100, 500, 20) + "," + button("Up", 200, 100, 0, 300) + "," +
    button("Far", 200, 100, 700, 300) + "," + button("Back", 200, 80, -800, 400, true) + "," +
    R"({"name": "Gone", "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [800, 800]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 40], "anchoredPosition": [0, -300]}, {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true}]},
    {"name": "Popup", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [)" +
    button("Ok", 200, 100, -150, 0) + "," + button("No", 200, 100, 150, 0, true) + "]}]}]}";

// Every test starts from a fresh load of kScene with the popup closed and the focus still hidden,
// so the first move in each test only reveals it.
class FocusTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        load(kScene);
        w.step();
    }
    ui::Focus& focus() { return ui::Focus::of(w.engine()); }
    // Asks again on each call instead of keeping a pointer, because what is in reach can change
    // between two moves. A null focus reads as "none".
    std::string focused() {
        ui::Selectable* s = focus().focused(w.engine());
        return s ? s->gameObject().name() : "none";
    }
    void move(ui::Direction d) { focus().move(w.engine(), d); }
};

TEST_F(FocusTest, MovesGoToTheNearestControlThatWayAndThePadPressesAndGoesBack) {
    using D = ui::Direction;
    EXPECT_EQ(focused(), "none") << "hidden until the first move";
    // The direction does not count here: Left has a control of its own, yet Play is expected. Play
    // wins with 400 x 120 = 48000 against 20000 for Right; Gone is larger at 800 x 800 but
    // inactive.
    move(D::Left);
    EXPECT_TRUE(focus().shown());
    EXPECT_EQ(focused(), "Play") << "the first move only shows the focus, on the largest control";
    struct Step {
        D d;
        const char* to;
    };
    // Each step starts where the last one ended, so one wrong move upsets the rest. The last step
    // shows that plain distance does not decide: from Up at (0, 300), Left's centre is about 583
    // away and Back's about 806, yet Back is expected because it lies almost straight to the left.
    for (const Step& s :
         {Step{D::Left, "Left"}, Step{D::Right, "Play"}, Step{D::Right, "Right"}, Step{D::Up, "Far"},
          Step{D::Left, "Up"}, Step{D::Down, "Play"}, Step{D::Down, "Volume"}, Step{D::Up, "Play"},
          Step{D::Up, "Up"}, Step{D::Left, "Back"}}) {
        move(s.d);
        EXPECT_EQ(focused(), s.to);
    }
    move(D::Left);
    EXPECT_EQ(focused(), "Back") << "nothing further that way: the focus stays";

    move(D::Right);
    move(D::Down);
    // An assertion that stops the test, since activate presses whatever has the focus and would
    // otherwise report a misleading button.
    ASSERT_EQ(focused(), "Play");
    EXPECT_TRUE(focus().activate(w.engine()));
    // Back is pressed while the focus is on Play: the cancel button is looked up, not taken from
    // the focus.
    EXPECT_TRUE(focus().back(w.engine()));
    EXPECT_EQ(take(), (Calls{"p:Play", "p:Back"}));
}

TEST_F(FocusTest, APopupTakesTheFocusAndItsCancelAndGivesItBack) {
    using D = ui::Direction;
    move(D::Right);
    move(D::Right);
    ASSERT_EQ(focused(), "Right");
    w.find("Canvas/Popup").setActive(true);
    // No move happens in between, so the focus has to be worked out again when asked. Ok and No
    // are equally large; Ok, listed first, is expected although No lies nearer to the old focus.
    EXPECT_EQ(focused(), "Ok") << "what lies under the backdrop is out of reach";
    move(D::Left);
    EXPECT_EQ(focused(), "Ok") << "nothing under the backdrop can be moved to";
    move(D::Right);
    EXPECT_EQ(focused(), "No");
    EXPECT_TRUE(focus().back(w.engine()));
    EXPECT_EQ(take(), Calls{"p:No"}) << "the popup's cancel, not the screen's Back under it";
    w.find("Canvas/Popup").setActive(false);
    // The focus does not return to Right, where it was before the popup opened.
    EXPECT_EQ(focused(), "Play") << "the largest control in reach again";
    // Without a cancel button in reach, back does nothing.
    w.find("Canvas/Back").setActive(false);
    // The popup's No is inactive again too, so no cancel button is left.
    EXPECT_FALSE(focus().back(w.engine()));
    EXPECT_TRUE(take().empty());
}

TEST_F(FocusTest, AFocusedSliderStepsLeftAndRightAndIsLeftUpAndDown) {
    using D = ui::Direction;
    // The first move shows Play, the second goes down to Volume.
    move(D::Down);
    move(D::Down);
    ASSERT_EQ(focused(), "Volume");
    auto& slider = w.get<ui::Slider>("Canvas/Volume");
    // Sideways moves change the value by 1 each, 0 to 2 and then back to 1, although Left and
    // Right lie to either side and could have taken the focus.
    move(D::Right);
    move(D::Right);
    EXPECT_FLOAT_EQ(slider.value(), 2);
    move(D::Left);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_EQ(focused(), "Volume");
    EXPECT_FALSE(focus().activate(w.engine())) << "a slider is not pressed";
    // Up is not along the slider's axis, so it moves the focus as usual.
    move(D::Up);
    EXPECT_EQ(focused(), "Play");
}

}  // namespace
