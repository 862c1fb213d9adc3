// Texture recipes: sizes, the pixels each pattern promises, shapes, and recipes that must be refused.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/TextureRecipe.h"

namespace {

using assets::Texture;
using eng::Color;
using eng::Json;

Texture build(const std::string& text) {
    Texture t;
    std::string err;
    // The recipe is printed along with the error, since many tests share this helper. The check is
    // non-fatal because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(assets::buildTexture(Json::parse(text), "t", t, err)) << err << " in " << text;
    return t;
}

// The default tolerance is one and a half steps of an 8-bit channel: a value rounded to the
// neighbouring step passes, one that is two steps off fails.
void expectNear(const Color& got, const Color& want, float tol = 1.5f / 255) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

TEST(RenderTextureRecipe, EveryTypeMakesTheRequestedSize) {
    // An odd, non-square size would expose swapped dimensions or padded rows. Only type and size
    // are given, so these types must also work with their other settings left at defaults.
    for (const char* type : {"solid", "gradient", "checker", "noise", "stripes", "camouflage", "wood", "fur",
                             "grass", "sand", "snow"}) {
        Texture t;
        std::string err;
        ASSERT_TRUE(assets::buildTexture(Json{{"type", type}, {"size", {17, 9}}}, "x", t, err))
            << type << ": " << err;
        EXPECT_EQ(t.width, 17) << type;
        EXPECT_EQ(t.height, 9) << type;
        // Four bytes per pixel with no padding between rows: 17 * 9 * 4 = 612.
        EXPECT_EQ(t.rgba.size(), 17u * 9u * 4u) << type;
        EXPECT_EQ(t.name, "x");
    }
}

TEST(RenderTextureRecipe, PatternsPutTheirColoursWhereTheySay) {
    // The eight hex digits are red, green, blue and alpha: 80 is 128 and 40 is 64, both out of
    // 255.
    Texture solid = build(R"({"type":"solid","size":[3,2],"color":"#ff800040"})");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expectNear(solid.pixel(x, y), {1, 128 / 255.0f, 0, 64 / 255.0f});

    Texture grad = build(R"({"type":"gradient","size":[1,3],"from":[0,0,0],"to":[1,1,1]})");
    expectNear(grad.pixel(0, 0), {0, 0, 0, 1});  // rows from the top: "from" is the top row
    // With three rows the end colours land exactly on the first and last, and the middle is
    // halfway. Half of 255 is 127.5, so either way of rounding stays within one step.
    expectNear(grad.pixel(0, 1), {0.5f, 0.5f, 0.5f, 1}, 1.0f / 255);
    expectNear(grad.pixel(0, 2), {1, 1, 1, 1});

    Texture across =
        build(R"({"type":"gradient","size":[2,1],"from":[1,0,0],"to":[0,0,1],"direction":"horizontal"})");
    expectNear(across.pixel(0, 0), {1, 0, 0, 1});
    expectNear(across.pixel(1, 0), {0, 0, 1, 1});

    // A pixel shows "a" when x / 2 + y / 2, in whole numbers, is even: (1, 1) gives 0 and (3, 3)
    // gives 2, while (2, 0) and (0, 2) give 1 and show "b".
    Texture check = build(R"({"type":"checker","size":[4,4],"cell":2,"a":[1,1,1],"b":[0,0,0]})");
    expectNear(check.pixel(1, 1), {1, 1, 1, 1});
    expectNear(check.pixel(2, 0), {0, 0, 0, 1});
    expectNear(check.pixel(0, 2), {0, 0, 0, 1});
    expectNear(check.pixel(3, 3), {1, 1, 1, 1});

    Texture stripes = build(R"({"type":"stripes","size":[8,2],"width":2,"a":[1,0,0],"b":[0,1,0]})");
    // Columns 0 and 1 are red, 2 and 3 green, and so on; the second row is read to show that the
    // stripes run vertically.
    for (int x = 0; x < 8; ++x)
        expectNear(stripes.pixel(x, 1), (x / 2) % 2 == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
}

TEST(RenderTextureRecipe, NoiseStaysBetweenItsColoursAndFollowsTheSeed) {
    // The first two recipes are identical and the third differs in its seed alone, so a difference
    // in its pixels can only come from the seed.
    Texture a = build(R"({"type":"noise","size":[32,32],"a":[0.2,0.2,0.2],"b":[0.6,0.6,0.6],"seed":7})");
    Texture again = build(R"({"type":"noise","size":[32,32],"a":[0.2,0.2,0.2],"b":[0.6,0.6,0.6],"seed":7})");
    Texture other = build(R"({"type":"noise","size":[32,32],"a":[0.2,0.2,0.2],"b":[0.6,0.6,0.6],"seed":8})");
    EXPECT_EQ(a.rgba, again.rgba);
    EXPECT_NE(a.rgba, other.rgba);
    // The limits start at the wrong ends so that the first pixel replaces both. Red alone is
    // enough, because both colours are greys.
    float lo = 1, hi = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float v = a.pixel(x, y).r;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_GE(lo, 0.2f - 1.0f / 255);
    EXPECT_LE(hi, 0.6f + 1.0f / 255);
    EXPECT_GT(hi - lo, 0.1f) << "noise that hardly varies";
}

TEST(RenderTextureRecipe, GeneratedGroundTilesWithoutASeam) {
    // Terrain repeats its texture dozens of times: the last column must run on into the first
    // as smoothly as any two neighbouring columns do.
    Texture g = build(R"({"type":"noise","size":[64,64],"scale":16,"octaves":1,"seed":3})");
    // Both sums run over the same 64 rows: one across the wrap from column 63 to column 0, the
    // other between two neighbours in the middle, which serves as the yardstick.
    double seam = 0, inner = 0;
    for (int y = 0; y < 64; ++y) {
        seam += std::abs(g.pixel(63, y).r - g.pixel(0, y).r);
        inner += std::abs(g.pixel(31, y).r - g.pixel(32, y).r);
    }
    // The extra 0.5 is about two 8-bit steps per row, so rounding cannot fail the test when the
    // middle columns happen to be nearly equal.
    EXPECT_LT(seam, inner * 2 + 0.5);
}

TEST(RenderTextureRecipe, ShapesDrawAntialiasedOverTheBase) {
    // The base is fully transparent, so after drawing an opaque shape a pixel's alpha tells how
    // much of it the shape covers.
    Texture t = build(R"({"type":"solid","size":[32,32],"color":[0,0,0,0],
        "shapes":[{"circle":[16,16,10],"color":[1,0,0,1]},
                  {"rect":[0,0,4,4],"color":[0,0,1,1]},
                  {"line":[0,31,31,31],"width":2,"color":[0,1,0,1]}]})");
    expectNear(t.pixel(16, 16), {1, 0, 0, 1});
    expectNear(t.pixel(16, 3), {0, 0, 0, 0});  // outside the disc
    expectNear(t.pixel(1, 1), {0, 0, 1, 1});
    expectNear(t.pixel(10, 31), {0, 1, 0, 1});
    // The disc's rim is partly covered, not stair-stepped: many pixels on it are neither in nor out.
    int partial = 0;
    // This window holds the whole rim, which spans 6 to 26, and leaves out the rectangle in the
    // corner and the line at the bottom, so only the disc contributes partial pixels.
    for (int y = 5; y < 28; ++y)
        for (int x = 5; x < 28; ++x) {
            float a = t.pixel(x, y).a;
            if (a > 0.05f && a < 0.95f) ++partial;
        }
    EXPECT_GT(partial, 12);

    Texture ring = build(R"({"type":"solid","size":[32,32],"color":[0,0,0,0],
        "shapes":[{"circle":[16,16,10],"stroke":2,"color":[1,1,1,1]}]})");
    EXPECT_LT(ring.pixel(16, 16).a, 0.01f) << "a stroked circle is a ring, its middle stays clear";
    // Ten pixels right of the centre, which is on the stroked radius itself.
    EXPECT_GT(ring.pixel(26, 16).a, 0.9f);
}

TEST(RenderTextureRecipe, ReplaceCutsAHoleAndFadeRampsAlongAnArc) {
    // Blending a transparent colour over black would leave the black as it was. With "replace" the
    // shape's colour, alpha included, takes the place of what lies below, and that is what opens
    // the hole.
    Texture scope = build(R"({"type":"solid","size":[16,16],"color":[0,0,0,1],
        "shapes":[{"circle":[8,8,5],"color":[0,0,0,0],"replace":true}]})");
    EXPECT_LT(scope.pixel(8, 8).a, 0.01f);
    EXPECT_GT(scope.pixel(0, 0).a, 0.99f);

    Texture spin = build(R"({"type":"solid","size":[64,64],"color":[1,1,1,0],
        "shapes":[{"arc":[32,32,24],"from":0,"to":300,"width":6,"fade":true,"color":[1,1,1,1]}]})");
    // Angles run clockwise on screen from +x (the image's y points down): 90 degrees is below.
    float early = spin.pixel(32, 56).a;  // 90 degrees along
    // The arc has radius 24 around (32, 32), so 90 degrees is at y = 56 and 270 at y = 8. A linear
    // ramp over 300 degrees would give about 0.3 and 0.9, which leaves room above the 0.4 demanded
    // below.
    float late = spin.pixel(32, 8).a;    // 270 degrees along
    EXPECT_GT(late, early + 0.4f);
    // The arc is a band of the given width and not a filled wedge, so its centre stays clear.
    EXPECT_LT(spin.pixel(32, 32).a, 0.01f);
}

TEST(RenderTextureRecipe, BadRecipesAreRefusedNamingTheProblem) {
    // "mentions" is a fragment and not the whole message, so wording may change as long as the
    // offending key, value or limit is still named. Among the cases, 5000 exceeds the limit of
    // 4096, and the arc's "to" of 10 lies before its "from" of 90.
    struct Case {
        const char* recipe;
        const char* mentions;
    } cases[] = {
        {R"({"size":[4,4]})", "'type'"},
        {R"({"type":"plasma","size":[4,4]})", "plasma"},
        {R"({"type":"solid"})", "'size'"},
        {R"({"type":"solid","size":[0,4]})", "'size'"},
        {R"({"type":"solid","size":[5000,4]})", "4096"},
        {R"({"type":"solid","size":[4.5,4]})", "'size'"},
        {R"({"type":"solid","size":[4,4],"colour":"#fff"})", "'colour'"},
        {R"({"type":"solid","size":[4,4],"color":"purple"})", "'color'"},
        {R"({"type":"checker","size":[4,4],"cell":0})", "'cell'"},
        {R"({"type":"solid","size":[4,4],"shapes":[{"circle":[1,2]}]})", "circle"},
        {R"({"type":"solid","size":[4,4],"shapes":[{"circle":[1,2,3],"rect":[0,0,1,1]}]})", "exactly one"},
        {R"({"type":"solid","size":[4,4],"shapes":[{"polygon":[[0,0],[1,1]]}]})", "polygon"},
        {R"({"type":"solid","size":[4,4],"shapes":[{"arc":[2,2,1],"from":90,"to":10}]})", "'to'"},
        {R"({"type":"camouflage","size":[4,4],"colors":["#fff"]})", "'colors'"},
    };
    for (const Case& c : cases) {
        Texture t;
        // A marker different from the name passed in: if the builder wrote to its output before it
        // had accepted the recipe, the name would become "x".
        t.name = "untouched";
        std::string err;
        EXPECT_FALSE(assets::buildTexture(Json::parse(c.recipe), "x", t, err)) << c.recipe;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.recipe << " gave: " << err;
        EXPECT_EQ(t.name, "untouched") << "a refused recipe must leave the texture as it was";
    }
}

}  // namespace
