// Sliders: the value stays in its range (whole when asked), and the change event carries it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Testing.h"

using uitest::UiTest;
using Calls = std::vector<std::string>;

namespace {

// The value 99 lies outside 5..60 on purpose. The first listener is dynamic and receives the
// slider's value, the second gets its fixed argument, so each change gives two calls. The handle
// area is narrower than the slider by the handle's width of 20, which keeps the handle inside at
// both ends: centred on 770, it covers 760..780.
constexpr const char* kAge = R"({"objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "Probe", "label": "age"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Age", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 40]},
      {"type": "Slider", "minValue": 5, "maxValue": 60, "wholeNumbers": true, "value": 99,
       "fillRect": "#fill:RectTransform", "handleRect": "#handle:RectTransform",
       "onValueChanged": [{"target": "#probe", "type": "Probe", "method": "Got", "dynamic": true},
                          {"target": "#probe", "type": "Probe", "method": "Hit", "arg": "fixed"}]}],
      "children": [
        {"name": "FillArea", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}], "children": [
          {"id": "fill", "name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}]}]},
        {"name": "HandleArea", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-20, 0]}], "children": [
          {"id": "handle", "name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [20, 0]}]}]}]}
  ]}]})";

// With whole numbers the result must be both whole and in range: in 0.5..2.5, an input of 2.6 ends
// on 2, since 3 would lie outside. In a backwards range such as 10..0 the smaller limit still acts
// as the minimum, so 20 gives 10 and -5 gives 0.
TEST(SliderValue, ClampsAndRounds) {
    struct Case {
        float lo, hi;
        bool whole;
        float in, out;
    } cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},        {0, 1, false, 7, 1},
        {5, 60, true, 12.9f, 13},    {5, 60, true, 12.4f, 12},    {5, 60, true, 100, 60},
        {5, 60, true, -1, 5},        {0, 10, true, 2.5f, 2},      {0, 10, true, 3.5f, 4},  // half to even
        {10, 0, false, 20, 10},      {10, 0, false, -5, 0},        // a range written backwards
        {0.5f, 2.5f, true, 0.6f, 1}, {0.5f, 2.5f, true, 2.6f, 2},  // whole numbers inside the range
    };
    for (const Case& k : cases) {
        ui::Slider s;
        // Limits and rounding are set before the value, so that it meets the range of its own
        // case.
        s.minValue = k.lo;
        s.maxValue = k.hi;
        s.wholeNumbers = k.whole;
        s.setValueWithoutNotify(k.in);
        EXPECT_FLOAT_EQ(s.value(), k.out)
            << "[" << k.lo << ", " << k.hi << "] whole " << k.whole << " <- " << k.in;
    }
    ui::Slider s;
    s.setValueWithoutNotify(0.5f);
    // Keeping the old value matters because not-a-number never equals itself: once stored, it
    // would look like a change in every later comparison.
    s.setValueWithoutNotify(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.value(), 0.5f);  // not a number is ignored
}

TEST_F(UiTest, SliderFiresOnlyOnChangeWithTheValue) {
    load(kAge);
    auto& s = w.get<ui::Slider>("Canvas/Age");
    EXPECT_FLOAT_EQ(s.value(), 60);  // the scene's 99 is brought into range, silently
    EXPECT_TRUE(take().empty());

    // Rounded to 13 before the event goes out, so listeners see the stored value and not the 12.9
    // passed in. They are called in the scene's order.
    s.setValue(12.9f);
    EXPECT_EQ(take(), (Calls{"age=13.000000", "age:fixed"}));
    // The comparison with the old value has to come after rounding; comparing 13.2 with 13
    // directly would fire an event.
    s.setValue(13.2f);  // rounds to the same whole number: no change, no event
    s.setValue(13);
    EXPECT_TRUE(take().empty());
    s.setValueWithoutNotify(20);
    EXPECT_TRUE(take().empty());
    EXPECT_FLOAT_EQ(s.value(), 20);

    std::string why;
    // The test helper acts like a user's change: it notifies the listeners, unlike
    // setValueWithoutNotify.
    ASSERT_TRUE(ui::setSlider(w.engine(), "Canvas/Age", 30, &why)) << why;
    EXPECT_EQ(take(), (Calls{"age=30.000000", "age:fixed"}));

    // Lowering the maximum from 60 to 25 pushes the current 30 down to 25, and both listeners hear
    // of it.
    s.setMaxValue(25);  // the value must follow the range, and says so
    EXPECT_FLOAT_EQ(s.value(), 25);
    EXPECT_EQ(take(), (Calls{"age=25.000000", "age:fixed"}));

    s.interactable = false;
    // A refusal returns false with the reason in why and reaches no listener, as the empty take()
    // at the end confirms.
    EXPECT_FALSE(ui::setSlider(w.engine(), "Canvas/Age", 10, &why));
    EXPECT_EQ(why, "the Slider of \"Canvas/Age\" is not interactable");
    EXPECT_FALSE(ui::setSlider(w.engine(), "Probe", 10, &why));
    EXPECT_EQ(why, "\"Probe\" has no Slider");
    EXPECT_TRUE(take().empty());
}

TEST_F(UiTest, SliderFillAndHandleFollowTheValue) {
    load(kAge);
    auto& s = w.get<ui::Slider>("Canvas/Age");
    auto& fill = w.get<ui::RectTransform>("Canvas/Age/FillArea/Fill");
    auto& handle = w.get<ui::RectTransform>("Canvas/Age/HandleArea/Handle");
    // Widens the range to 5..105, a span of 100, so that the fraction is easy to read: (28 - 5) /
    // 100 = 0.23.
    s.setMaxValue(105);
    s.setValue(27.5f);  // 27.5 rounds to 28: 23 / 100 of the way
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.23f);
    // The fill grows by its anchors alone: the lower one stays at 0, the upper one moves to the
    // value's fraction, and its size delta of 0 adds nothing.
    EXPECT_FLOAT_EQ(fill.anchorMin.x, 0);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.23f);
    // Both anchors sit at the same fraction, so the handle moves without stretching and keeps its
    // own width of 20.
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.23f);
    EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.23f);
    // Slider 400 wide at the centre: x 760..1160; the handle area is 20 narrower: 770..1150.
    const ui::Rect h = handle.screenRect();
    // The fraction applies to the handle area, not to the whole slider: 770 + 380 x 0.23 = 857.4,
    // where the slider's full width would give 760 + 400 x 0.23 = 852.
    EXPECT_NEAR(h.center().x, 770 + 380 * 0.23f, 1e-3f);
}

}  // namespace
