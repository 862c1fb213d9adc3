// Images: the fill amount never leaves 0..1, and the override sprite wins while set.
#include <gtest/gtest.h>

#include <limits>

#include "UiTestSupport.h"
#include "platform/ui/Image.h"

using uitest::UiTest;

namespace {

// Not-a-number needs care of its own: it compares false with both limits, so an ordinary clamp
// would let it through. It has to become 0, and EXPECT_FLOAT_EQ would fail if it were kept.
TEST(ImageFill, ClampedToZeroOne) {
    struct Case {
        float in, out;
    } cases[] = {{0.5f, 0.5f},
                 {0, 0},
                 {1, 1},
                 {-0.25f, 0},
                 {1.5f, 1},
                 {250.0f / 100.0f, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 1}};
    for (const Case& k : cases) {
        ui::Image img;
        img.setFillAmount(k.in);
        EXPECT_FLOAT_EQ(img.fillAmount(), k.out) << k.in;
    }
}

// A scene file can hold any number, so 3.5 must meet the same limit as a call to setFillAmount.
TEST_F(UiTest, SceneFillAmountIsClampedWhenRead) {
    load(R"({"objects": [{"name": "Bar", "components": [
        {"type": "Image", "imageType": "Filled", "fillAmount": 3.5, "fillMethod": "Horizontal"}]}]})");
    EXPECT_FLOAT_EQ(w.get<ui::Image>("Bar").fillAmount(), 1.0f);
}

TEST_F(UiTest, UnknownSpriteRefusesTheScene) {
    EXPECT_FALSE(w.loadJson("T", R"({"objects": [{"name": "Icon", "components": [
        {"type": "Image", "sprite": "no_such_sprite"}]}]})"));
    EXPECT_TRUE(w.log().anyContaining("no_such_sprite"));
    // A refused scene must leave none of its objects behind.
    EXPECT_EQ(w.engine().findByPath("Icon"), nullptr);
}

// Both sprites share one texture, so only the identity of the sprite object tells them apart.
TEST(ImageSprite, OverrideSpriteWinsWhileSet) {
    auto tex = uitest::makeTexture("atlas", 64, 64);
    auto on = uitest::makeSprite(tex, 0, 0, 32, 32), off = uitest::makeSprite(tex, 32, 0, 32, 32);
    ui::Image img;
    img.sprite = on;
    EXPECT_EQ(img.activeSprite(), on);
    img.overrideSprite = off;
    EXPECT_EQ(img.activeSprite(), off);
    // Clearing the override is enough to get the first sprite back, because setting it never
    // touched the sprite field.
    img.overrideSprite = nullptr;
    EXPECT_EQ(img.activeSprite(), on);
}

}  // namespace
