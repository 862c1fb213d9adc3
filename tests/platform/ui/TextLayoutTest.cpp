// Rich-text tags and the placing of text in its rectangle.
#include <gtest/gtest.h>

#include "platform/ui/TextLayout.h"

namespace {

const ui::RunStyle kBase{{1, 1, 1, 1}, 20.0f, false, false};

std::string joined(const std::vector<ui::TextRun>& runs) {
    std::string s;
    for (auto& r : runs) s += "[" + r.text + "]";
    return s;
}

TEST(RichText, TagsStyleTheirRuns) {
    const auto runs = ui::parseRichText("Cash <color=#ff8000>2500</color> <b>now</b> <size=40>BIG</size>",
                                        kBase, true, 1.5f);
    ASSERT_EQ(joined(runs), "[Cash ][2500][ ][now][ ][BIG]");
    EXPECT_EQ(runs[0].color, kBase.color);
    EXPECT_NEAR(runs[1].color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(runs[1].color.r, 1.0f);
    EXPECT_EQ(runs[2].color, kBase.color);  // closed again
    EXPECT_TRUE(runs[3].bold);
    EXPECT_FALSE(runs[4].bold);
    EXPECT_FLOAT_EQ(runs[5].size, 60.0f);  // 40 canvas units at scale 1.5
    EXPECT_FLOAT_EQ(runs[4].size, 20.0f);
}

TEST(RichText, NestedTagsUnwindInOrder) {
    const auto runs =
        ui::parseRichText("<color=red>a<b>b<color=#00ff0080>c</color>d</b>e</color>f", kBase, true);
    ASSERT_EQ(joined(runs), "[a][b][c][d][e][f]");
    EXPECT_EQ(runs[1].color, (eng::Color{1, 0, 0, 1}));
    EXPECT_TRUE(runs[2].bold);
    EXPECT_NEAR(runs[2].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(runs[3].color, (eng::Color{1, 0, 0, 1}));
    EXPECT_TRUE(runs[3].bold);
    EXPECT_FALSE(runs[4].bold);
    EXPECT_EQ(runs[5].color, kBase.color);
}

TEST(RichText, WhatIsNoTagStaysText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a < b", "[a < b]"},
        {"<color=#12>x</color>", "[<color=#12>x</color>]"},  // bad colour: both tags literal
        {"x</b>", "[x</b>]"},                                // closes nothing
        {"<b>x</i></b>", "[x</i>]"},                         // closes the wrong tag
        {"<size=-3>x</size>", "[<size=-3>x</size>]"},
        {"<u>x</u>", "[<u>x</u>]"},  // unknown tag
        {"<b>unclosed", "[unclosed]"},
        {"<b", "[<b]"},
    };
    for (const Case& k : cases) EXPECT_EQ(joined(ui::parseRichText(k.in, kBase, true)), k.out) << k.in;
    EXPECT_EQ(joined(ui::parseRichText("<b>x</b>", kBase, false)), "[<b>x</b>]");  // rich text off
}

// Every character is half its size wide.
const ui::MeasureFn kMeasure = [](std::string_view t, float size) {
    return static_cast<float>(t.size()) * size * 0.5f;
};

TEST(TextPlacement, AlignmentInTheRectangle) {
    const ui::Rect r{100, 50, 300, 100};
    const std::vector<ui::TextRun> runs{{"abcd", kBase.color, 20.0f}};  // 40 x 20
    struct Case {
        ui::TextAnchor a;
        float x, y;
    } cases[] = {
        {ui::TextAnchor::UpperLeft, 100, 50},    {ui::TextAnchor::UpperCenter, 230, 50},
        {ui::TextAnchor::UpperRight, 360, 50},   {ui::TextAnchor::MiddleLeft, 100, 90},
        {ui::TextAnchor::MiddleCenter, 230, 90}, {ui::TextAnchor::LowerRight, 360, 130},
    };
    for (const Case& k : cases) {
        const auto placed = ui::layoutText(runs, r, k.a, true, kMeasure);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_FLOAT_EQ(placed[0].x, k.x) << static_cast<int>(k.a);
        EXPECT_FLOAT_EQ(placed[0].y, k.y) << static_cast<int>(k.a);
    }
}

TEST(TextPlacement, LinesBreakAtNewlinesAndWrap) {
    // The score pop-up: two centred lines of 35-pixel text in a 300 x 100 rectangle.
    const ui::Rect popup{810, 490, 300, 100};
    auto placed = ui::layoutText({{"123 M.\n+2600", kBase.color, 35.0f}}, popup, ui::TextAnchor::MiddleCenter,
                                 true, kMeasure);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].text, "123 M.");
    EXPECT_FLOAT_EQ(placed[0].y, 490 + 15);  // 70 tall in 100
    EXPECT_FLOAT_EQ(placed[0].x, 810 + (300 - 6 * 17.5f) / 2);
    EXPECT_EQ(placed[1].text, "+2600");
    EXPECT_FLOAT_EQ(placed[1].y, 490 + 15 + 35);

    // 10-pixel characters in 100 pixels: "hello" (50) + " " + "world" would cross at 110.
    placed = ui::layoutText({{"hello world again", kBase.color, 20.0f}}, {0, 0, 100, 100},
                            ui::TextAnchor::UpperRight, true, kMeasure);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].text, "hello");
    EXPECT_FLOAT_EQ(placed[0].x, 50);  // the space at the break does not count for alignment
    EXPECT_EQ(placed[1].text, "world");
    EXPECT_FLOAT_EQ(placed[1].y, 20);
    EXPECT_EQ(placed[2].text, "again");
    // Without wrap it is one line, overflowing to the left.
    placed = ui::layoutText({{"hello world", kBase.color, 20.0f}}, {0, 0, 100, 100},
                            ui::TextAnchor::UpperRight, false, kMeasure);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].x, -10);
}

TEST(TextPlacement, MixedSizesShareALine) {
    const std::vector<ui::TextRun> runs{{"ab", kBase.color, 20.0f}, {"CD", {1, 0, 0, 1}, 40.0f}};
    const auto placed = ui::layoutText(runs, {0, 0, 500, 100}, ui::TextAnchor::UpperLeft, true, kMeasure);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FLOAT_EQ(placed[1].x, 20);
    EXPECT_FLOAT_EQ(placed[1].y, 0);
    EXPECT_FLOAT_EQ(placed[0].y, 20);  // the small run sits at the bottom of the 40-pixel line
}

}  // namespace
