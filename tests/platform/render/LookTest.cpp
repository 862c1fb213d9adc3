// What the window's look is made of, headless: the time of day in scene data, the daylight model
// worked out from the sun, point lights that fade, and the quality presets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Quality.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Sky.h"
#include "support/TestWorld.h"

namespace {

using render::Environment;

// The message lands in a local string first, so a caller that passes no errOut drops it: a mistake
// in that caller's JSON would show only as default values in the returned Environment. Tests that
// expect a bad field must pass errOut.
Environment env(const char* json, std::string* errOut = nullptr) {
    std::string err;
    Environment e = render::readEnvironment(eng::Json::parse(json), err);
    if (errOut) *errOut = err;
    return e;
}

// A unit vector from the scene toward the sun, in the YZ plane: 0 degrees gives (0, 0, 1) on the
// horizon, 90 gives (0, 1, 0) overhead, and a negative elevation puts the sun below the ground.
eng::vec3 sunAt(float elevationDegrees) {
    const float a = glm::radians(elevationDegrees);
    return {0.0f, std::sin(a), std::cos(a)};
}

// Blue over red, so neutral grey gives 1, blue more and orange less. The floor on red keeps a
// colour without red from dividing by zero.
float blueness(const eng::vec3& c) {
    return c.z / std::max(1e-4f, c.x);
}

TEST(Look, TheTimeOfDayIsSceneDataAndABadOneIsReported) {
    struct Case {
        const char* json;
        float overcast, exposure;
        bool error;
    } cases[] = {
        {R"({})", 0.0f, 1.0f, false},
        {R"({"timeOfDay": "overcast"})", 0.9f, 1.0f, false},
        {R"({"timeOfDay": "noon"})", 0.0f, 0.85f, false},
        {R"({"timeOfDay": "dusk", "exposure": 1.4})", 0.0f, 1.4f, false},
        {R"({"timeOfDay": "overcast", "overcast": 3})", 1.0f, 1.0f, false},  // clamped
        {R"({"timeOfDay": "midnight"})", 0.0f, 1.0f, true},
        {R"({"exposure": -1})", 0.0f, 1.0f, true},
        {R"({"exposure": "bright"})", 0.0f, 1.0f, true},
    };
    // Values are checked for the rejected inputs too: a bad field must report an error and still
    // leave the default, overcast 0 and exposure 1. The dusk row shows that an explicit exposure
    // wins over the preset's.
    for (const Case& c : cases) {
        std::string err;
        const Environment e = env(c.json, &err);
        EXPECT_FLOAT_EQ(e.overcast, c.overcast) << c.json;
        EXPECT_FLOAT_EQ(e.exposure, c.exposure) << c.json;
        EXPECT_EQ(!err.empty(), c.error) << c.json << ": " << err;
    }
}

TEST(Look, TheSkyFollowsTheSunBlueNoonOrangeDuskWhiteOvercast) {
    const eng::Color white{1, 1, 1, 1};
    // White light at intensity 1 goes into each of these skies, so what differs between them comes
    // from the sun's height and the time of day alone.
    const render::SkyLight noon = render::skyLight(sunAt(70), white, 1.0f, env(R"({"timeOfDay": "noon"})"));
    const render::SkyLight dusk = render::skyLight(sunAt(8), white, 1.0f, env(R"({"timeOfDay": "dusk"})"));
    const render::SkyLight grey =
        render::skyLight(sunAt(40), white, 1.0f, env(R"({"timeOfDay": "overcast"})"));
    EXPECT_GT(blueness(noon.zenith), 3.0f) << "a deep blue overhead at noon";
    EXPECT_GT(blueness(noon.horizon), 1.2f) << "a pale blue horizon";
    EXPECT_LT(blueness(dusk.horizon), 0.4f) << "an orange horizon at dusk";
    EXPECT_LT(dusk.sunColor.z, dusk.sunColor.x * 0.6f) << "a low sun's light is warm";
    EXPECT_GT(glm::length(noon.sunColor), glm::length(dusk.sunColor));
    // Overcast: a grey dome, no disc, the sun's light mostly scattered into the ambient.
    EXPECT_NEAR(blueness(grey.zenith), 1.0f, 0.4f);
    EXPECT_NEAR(blueness(grey.horizon), 1.0f, 0.4f);
    // Same sun height as the grey sky, which leaves the cloud cover as the only difference in the
    // three comparisons below.
    const render::SkyLight clear = render::skyLight(sunAt(40), white, 1.0f, env("{}"));
    EXPECT_LT(grey.sunDisc, 0.2f * clear.sunDisc);
    EXPECT_LT(glm::length(grey.sunColor), 0.5f * glm::length(clear.sunColor));
    EXPECT_GT(glm::length(grey.skyAmbient), glm::length(clear.skyAmbient));
    // A sun under the horizon lights nothing directly.
    EXPECT_EQ(glm::length(render::skyLight(sunAt(-10), white, 1.0f, env("{}")).sunColor), 0.0f);
    // The scene's light colour and intensity scale the sunlight; sRGB colours are decoded.
    const render::SkyLight dim = render::skyLight(sunAt(70), white, 0.5f, env(R"({"timeOfDay": "noon"})"));
    // Half the intensity and otherwise the noon inputs, so doubling the result must give noon
    // back: the scaling is linear.
    EXPECT_NEAR(dim.sunColor.x * 2.0f, noon.sunColor.x, 1e-4f);
    EXPECT_NEAR(render::srgbToLinear(0.5f), 0.214f, 0.001f);
}

TEST(Look, AFlashLightDiesAwayOverItsFadeAndStartsAgainWhenShown) {
    // Component types are registered before the scene is loaded, because the JSON names them by
    // type.
    render::registerTypes();
    test::TestWorld world;
    ASSERT_TRUE(world.loadJson("Lights", R"({"objects": [
        {"id": "flash", "name": "Flash", "components": [
          {"type": "Light", "lightType": "Point", "intensity": 4, "range": 6, "fadeOut": 0.1}]},
        {"id": "lamp", "name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "intensity": 2}]}]})"));
    auto& flash = world.get<render::Light>("Flash");
    auto& lamp = world.get<render::Light>("Lamp");
    EXPECT_FLOAT_EQ(flash.currentIntensity(), 4.0f);
    EXPECT_FLOAT_EQ(flash.range, 6.0f);
    // Half of the 0.1 s fade has passed, so 4 * (1 - 0.05 / 0.1) = 2 is left.
    world.step(3);  // 0.05 s
    EXPECT_NEAR(flash.currentIntensity(), 2.0f, 0.01f);
    // Nine steps make 0.15 s, past the end of the fade. The exact zero below means the intensity
    // stops there and does not run on below it.
    world.step(6);
    EXPECT_EQ(flash.currentIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(lamp.currentIntensity(), 2.0f) << "a steady light keeps its intensity";
    // No step runs between off and on, nor before the check, so the fade must restart in the
    // activation itself.
    world.find("Flash").setActive(false);
    world.find("Flash").setActive(true);
    EXPECT_FLOAT_EQ(flash.currentIntensity(), 4.0f) << "shown again: a new flash";
    EXPECT_EQ(render::world().mainLight(), nullptr) << "point lights are not the sun";
    // Both lights are listed once, also the one that was just switched off and on.
    EXPECT_EQ(render::world().lights().size(), 2u);
}

TEST(Look, QualityPresetsComeFromTheSettingWithMediumByDefault) {
    test::TestWorld world;
    EXPECT_EQ(render::graphicsQuality(world.settings()), 1);
    world.settings().setInt(render::kGraphicsQualityKey, 0);
    EXPECT_EQ(render::graphicsQuality(world.settings()), 0);
    // An int outside 0 to 2 moves to the nearest level, whereas a value of the wrong type, as
    // below, falls back to medium.
    world.settings().setInt(render::kGraphicsQualityKey, 7);
    EXPECT_EQ(render::graphicsQuality(world.settings()), 2) << "out of range is clamped";
    // Converted to an int this would be 0, low; the expected 1 shows that the stored type counts.
    world.settings().setFloat(render::kGraphicsQualityKey, 0.0f);
    EXPECT_EQ(render::graphicsQuality(world.settings()), 1) << "not an int: the default";

    const render::QualityPreset low = render::qualityPreset(0), medium = render::qualityPreset(1),
                                high = render::qualityPreset(2);
    EXPECT_EQ(low.shadowCascades, 0);
    EXPECT_EQ(low.msaaSamples, 0);
    EXPECT_LE(low.grassDistance, 30.0f);
    EXPECT_GT(medium.shadowCascades, 0);
    EXPECT_FALSE(low.hdr || low.bloom || low.fxaa);
    EXPECT_GE(high.shadowCascades, medium.shadowCascades);
    EXPECT_GE(high.shadowDistance, medium.shadowDistance);
    EXPECT_GT(high.msaaSamples, 0);
    EXPECT_TRUE(high.hdr && high.bloom) << "MSAA and bloom need the floating-point target";

    // Starts at a value no level has, so a parse that reports success without writing q is caught.
    int q = -1;
    // The first element spells out std::pair because the list's type is deduced from it; the bare
    // braces after it then convert to the same type.
    for (auto [text, level] : {std::pair{"low", 0}, {"medium", 1}, {"high", 2}, {"2", 2}}) {
        EXPECT_TRUE(render::parseQuality(text, q)) << text;
        EXPECT_EQ(q, level) << text;
    }
    // Only the exact lower-case words and the digits of real levels parse. Out-of-range numbers
    // are refused here, not clamped as they are when read from the settings.
    for (const char* bad : {"", "ultra", "Low", "3", "-1", "mediumx"})
        EXPECT_FALSE(render::parseQuality(bad, q)) << bad;
}

}  // namespace
