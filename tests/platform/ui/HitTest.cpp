// Pointer input: the topmost target under the pointer gets the press, clicks need the release
// over the same control, sliders follow the drag.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Testing.h"

using uitest::UiTest;
using Calls = std::vector<std::string>;

namespace {

// Two canvases: "Top" (sort order 5) is created first but draws over "Base" (sort order 0).
// In Base, B is a later sibling than A and overlaps its right half; Label is a text child of A.
constexpr const char* kScene = R"({"objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "Probe"}]},
  {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
    {"name": "Corner", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": "corner"}]}]}]},
  {"name": "Base", "components": [{"type": "Canvas"}], "children": [
    {"name": "Wide", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [400, 400]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": "wide"}]}]},
    {"name": "A", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": "a"}]}],
      "children": [{"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "A", "raycastTarget": true}]}]},
    {"name": "B", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [100, 0]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": "b"}]}]},
    {"name": "Popup", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [
      {"name": "Ok", "components": [
        {"type": "RectTransform", "sizeDelta": [50, 50], "anchoredPosition": [0, -200]},
        {"type": "Button", "onClick": [{"target": "#probe", "type": "Probe", "method": "Hit", "arg": "ok"}]}]}]}
  ]}]})";

// Screen (1920 x 1080): A spans x 860..1060, y 490..590; B spans 960..1160; Wide covers
// 0..400 from the top-left, Corner 0..100 on the canvas above it.
class HitTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        load(kScene);
    }
    void tapAt(float x, float y) {
        auto& p = ui::PointerInput::of(w.engine());
        p.down(w.engine(), {x, y});
        p.up(w.engine(), {x, y});
    }
    std::string hitName(float x, float y) {
        ui::HitResult h = ui::raycast(w.engine(), {x, y});
        return h.handler ? h.handler->gameObject().name() : "-";
    }
};

TEST_F(HitTest, TopmostTargetWins) {
    struct Case {
        float x, y;
        const char* handler;
    } cases[] = {
        {900, 540, "A"},                       // A alone
        {1000, 540, "B"},                      // both: B is later in the hierarchy
        {1100, 540, "B"},                      // B alone
        {870, 500, "A"},                       // on A's text label: bubbles up to A
        {50, 50, "Corner"},                    // the higher sort order wins although its canvas came first
        {200, 50, "Wide"},  {1500, 900, "-"},  // nothing there
    };
    for (const Case& k : cases) EXPECT_EQ(hitName(k.x, k.y), k.handler) << k.x << ", " << k.y;

    tapAt(1000, 540);
    tapAt(50, 50);
    EXPECT_EQ(take(), (Calls{"p:b", "p:corner"}));
}

TEST_F(HitTest, BlockersAndUnusableControlsSwallowTheTap) {
    // A popup's backdrop covers everything of its canvas; only its own button reaches.
    w.find("Base/Popup").setActive(true);
    tapAt(1000, 540);
    EXPECT_TRUE(take().empty());
    std::string why;
    EXPECT_FALSE(ui::tap(w.engine(), "Base/B", &why));
    EXPECT_EQ(why, "\"Base/B\" is covered by \"Base/Popup\" at (1060, 540)");
    EXPECT_TRUE(ui::click(w.engine(), "Base/B"));  // a logical click knows nothing of covers
    EXPECT_TRUE(ui::tap(w.engine(), "Base/Popup/Ok", &why)) << why;
    EXPECT_EQ(take(), (Calls{"p:b", "p:ok"}));
    w.find("Base/Popup").setActive(false);

    // A control that is not interactable takes the tap and does nothing with it.
    w.get<ui::Button>("Base/B").interactable = false;
    tapAt(1000, 540);
    EXPECT_TRUE(take().empty());
    // A disabled one, or one whose image is no target, is not there for the pointer.
    w.get<ui::Button>("Base/B").setEnabled(false);
    w.get<ui::Image>("Base/B").raycastTarget = false;
    tapAt(1000, 540);
    EXPECT_EQ(take(), (Calls{"p:a"}));

    // A switched-off canvas is not there at all.
    w.find("Top").setActive(false);
    tapAt(50, 50);
    EXPECT_EQ(take(), (Calls{"p:wide"}));
}

TEST_F(HitTest, ClickNeedsTheReleaseOverThePressedControl) {
    auto& p = ui::PointerInput::of(w.engine());
    p.down(w.engine(), {900, 540});
    EXPECT_EQ(p.pressed(), w.find("Base/A").getComponent<ui::Button>());
    EXPECT_FALSE(p.up(w.engine(), {1100, 540}));  // let go over B
    p.down(w.engine(), {1100, 540});
    EXPECT_FALSE(p.up(w.engine(), {1500, 900}));  // dragged off
    EXPECT_TRUE(take().empty());
    p.down(w.engine(), {900, 540});
    p.move(w.engine(), {1500, 900});
    EXPECT_TRUE(p.up(w.engine(), {910, 545}));  // came back before letting go
    EXPECT_EQ(take(), (Calls{"p:a"}));
    EXPECT_EQ(p.pressed(), nullptr);
}

TEST_F(HitTest, PressedControlIsTinted) {
    auto& a = w.get<ui::Button>("Base/A");
    EXPECT_EQ(a.tint(), a.normalColor);
    auto& p = ui::PointerInput::of(w.engine());
    p.down(w.engine(), {900, 540});
    EXPECT_EQ(a.tint(), a.pressedColor);
    p.up(w.engine(), {900, 540});
    EXPECT_EQ(a.tint(), a.highlightedColor);  // still under the pointer
    a.interactable = false;
    EXPECT_EQ(a.tint(), a.disabledColor);
}

TEST_F(UiTest, SliderFollowsTheDrag) {
    load(R"({"objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Age", "components": [
          {"type": "RectTransform", "sizeDelta": [400, 40]},
          {"type": "Slider", "minValue": 0, "maxValue": 100, "wholeNumbers": true,
           "onValueChanged": [{"target": "#probe", "type": "Probe", "method": "Got", "dynamic": true}]}]},
        {"name": "Volume", "components": [
          {"type": "RectTransform", "sizeDelta": [40, 200], "anchoredPosition": [500, 0]},
          {"type": "Slider", "direction": "BottomToTop"}]}]}]})");
    // Age spans x 760..1160 at y 520..560.
    auto& p = ui::PointerInput::of(w.engine());
    auto& age = w.get<ui::Slider>("Canvas/Age");
    p.down(w.engine(), {860, 540});
    EXPECT_FLOAT_EQ(age.value(), 25);
    p.move(w.engine(), {1061, 700});  // leaving the slider vertically keeps the drag
    EXPECT_FLOAT_EQ(age.value(), 75);
    p.move(w.engine(), {5000, 540});
    EXPECT_FLOAT_EQ(age.value(), 100);
    p.up(w.engine(), {5000, 540});
    p.move(w.engine(), {760, 540});  // released: moving no longer drags
    EXPECT_FLOAT_EQ(age.value(), 100);
    EXPECT_EQ(take(), (Calls{"p=25.000000", "p=75.000000", "p=100.000000"}));

    // Vertical: the bottom is the minimum. Volume spans y 440..640.
    auto& vol = w.get<ui::Slider>("Canvas/Volume");
    p.down(w.engine(), {1460, 590});
    EXPECT_FLOAT_EQ(vol.value(), 0.25f);
    p.up(w.engine(), {1460, 590});
}

}  // namespace
