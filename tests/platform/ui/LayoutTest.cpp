// Where elements land on the screen: anchors, pivot, size delta, nesting, local scale and
// position, and the canvas's scaling with the screen size.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"

using uitest::UiTest;

namespace {

TEST(CanvasScale, FollowsScreenAgainstReference) {
    struct Case {
        float w, h, match, expected;
    } cases[] = {
        {1920, 1080, 0.5f, 1.0f},       {3840, 2160, 0.5f, 2.0f},
        {960, 540, 0.0f, 0.5f},         {1920, 540, 0.0f, 1.0f},  // width only: the height does not matter
        {1920, 540, 1.0f, 0.5f},                                  // height only
        {1920, 540, 0.5f, 0.70710677f},                           // halfway in log space: sqrt(1 x 0.5)
        {3840, 540, 0.5f, 1.0f},  // doubling one and halving the other cancel out
    };
    ui::Canvas c;
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.scaleFor(k.w, k.h), k.expected, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
    }
    // Expand fits the whole reference area on any screen shape; Shrink covers the screen with it.
    struct Fit {
        float w, h;
        ui::ScreenMatchMode mode;
        float expected;
    } fits[] = {
        {1560, 720, ui::ScreenMatchMode::Expand, 720.0f / 1080},   // wider than 16:9: the height decides
        {1024, 768, ui::ScreenMatchMode::Expand, 1024.0f / 1920},  // 4:3: the width decides
        {1920, 1080, ui::ScreenMatchMode::Expand, 1.0f},
        {1560, 720, ui::ScreenMatchMode::Shrink, 1560.0f / 1920},
    };
    for (const Fit& f : fits) {
        c.screenMatchMode = f.mode;
        EXPECT_NEAR(c.scaleFor(f.w, f.h), f.expected, 1e-5f) << f.w << "x" << f.h;
    }
    c.screenMatchMode = ui::ScreenMatchMode::MatchWidthOrHeight;
    c.uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    c.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(c.scaleFor(640, 480), 1.5f);
    c.uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {0, 0};  // degenerate reference: no scaling rather than a division by 0
    EXPECT_FLOAT_EQ(c.scaleFor(1920, 1080), 1.0f);
}

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Centre", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}]},
    {"name": "TopLeft", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "pivot": [0, 1], "anchoredPosition": [20, -20], "sizeDelta": [300, 40]}]},
    {"name": "BottomRight", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "pivot": [1, 0], "anchoredPosition": [-10, 10], "sizeDelta": [50, 30]}]},
    {"name": "Inset", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "sizeDelta": [-40, -40]}], "children": [
      {"name": "RightHalf", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}], "children": [
        {"name": "Fill"}]}]},
    {"name": "Scaled", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "pivot": [0, 0],
        "sizeDelta": [100, 50]}], "children": [
      {"name": "Child", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
          "pivot": [0, 0], "sizeDelta": [10, 10]}]}]},
    {"name": "Moved", "position": [5, 7, 0], "components": [{"type": "RectTransform", "sizeDelta": [10, 10],
        "anchoredPosition": [100, 0]}]}
  ]},
  {"name": "Loose", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}]}
]})";

TEST_F(UiTest, RectsFromAnchorsPivotAndParents) {
    load(kScene);
    struct Case {
        const char* path;
        ui::Rect at1080p;
        ui::Rect at2160p;  // every canvas unit is 2 pixels
    } cases[] = {
        {"Canvas", {0, 0, 1920, 1080}, {0, 0, 3840, 2160}},
        {"Canvas/Centre", {860, 490, 200, 100}, {1720, 980, 400, 200}},
        {"Canvas/TopLeft", {20, 20, 300, 40}, {40, 40, 600, 80}},
        {"Canvas/BottomRight", {1860, 1040, 50, 30}, {3720, 2080, 100, 60}},
        {"Canvas/Inset", {20, 20, 1880, 1040}, {40, 40, 3760, 2080}},
        {"Canvas/Inset/RightHalf", {960, 20, 940, 1040}, {1920, 40, 1880, 2080}},
        {"Canvas/Inset/RightHalf/Fill", {960, 20, 940, 1040}, {1920, 40, 1880, 2080}},  // no RectTransform
        // Scaled about its pivot (its bottom-left at the screen centre): twice as big, upwards.
        {"Canvas/Scaled", {960, 440, 200, 100}, {1920, 880, 400, 200}},
        // The child's own units are scaled too: 10 units become 20 pixels at its parent's top-right.
        {"Canvas/Scaled/Child", {1160, 420, 20, 20}, {2320, 840, 40, 40}},
        // The local position adds to the anchored position, y up.
        {"Canvas/Moved", {1060, 528, 10, 10}, {2120, 1056, 20, 20}},
        // Under no canvas: screen-sized parent at scale 1, whatever the screen.
        {"Loose", {910, 490, 100, 100}, {1870, 1030, 100, 100}},
    };
    ui::Gui& gui = ui::Gui::of(w.engine());
    for (const Case& k : cases) {
        gui.setScreenSize(1920, 1080);
        EXPECT_EQ(ui::screenRectOf(w.find(k.path)), k.at1080p) << k.path << " at 1920x1080";
        gui.setScreenSize(3840, 2160);
        EXPECT_EQ(ui::screenRectOf(w.find(k.path)), k.at2160p) << k.path << " at 3840x2160";
    }
    gui.setScreenSize(1920, 1080);
    EXPECT_EQ(w.get<ui::RectTransform>("Canvas/TopLeft").screenRect(), (ui::Rect{20, 20, 300, 40}));
}

TEST_F(UiTest, MismatchedAspectKeepsAnchorsOnTheScreenEdges) {
    load(kScene);
    ui::Gui::of(w.engine()).setScreenSize(1920, 540);  // scale sqrt(0.5)
    const float s = 0.70710677f;
    const ui::Rect r = ui::screenRectOf(w.find("Canvas/TopLeft"));
    EXPECT_NEAR(r.x, 20 * s, 1e-3f);
    EXPECT_NEAR(r.y, 20 * s, 1e-3f);
    EXPECT_NEAR(r.width, 300 * s, 1e-3f);
    const ui::Rect br = ui::screenRectOf(w.find("Canvas/BottomRight"));
    EXPECT_NEAR(br.xMax(), 1920 - 10 * s, 1e-2f);
    EXPECT_NEAR(br.yMax(), 540 - 10 * s, 1e-2f);
}

TEST(RectTest, ContainsIsHalfOpen) {
    const ui::Rect a{0, 0, 10, 10}, b{10, 0, 10, 10};
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5}));
    EXPECT_TRUE(b.contains({10, 5}));
}

}  // namespace
