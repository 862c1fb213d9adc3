// The settings screen of the main menu: each preference's slider stores its value in the store,
// shows it beside itself, comes back as stored, and a stored value out of range reads as the
// nearest one the screen allows.
#include <cmath>

#include "FrontEndTestSupport.h"
#include "frontend/SettingsScreen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "state/GameSettings.h"
#include "state/Keys.h"

namespace {

using namespace fetest;

class SettingsScreenTest : public FrontEndTest {
protected:
    std::string window() { return std::string(kMenu) + "/SettingsPanel/Window"; }
    std::string sliderPath(int i) {
        return window() + (i == 0 ? "/Sensitivity" : "/Slider" + std::to_string(i));
    }
    std::string shown(int i) { return get<ui::Text>(window() + "/Value" + std::to_string(i)).text; }
    void open() {
        toMenuItems();
        ASSERT_TRUE(ui::click(engine(), std::string(kItems) + "/SettingsBtn"));
        step();
        ASSERT_TRUE(active(window()));
    }
};

TEST_F(SettingsScreenTest, EachSliderStoresItsSettingShowsItAndComesBackAsStored) {
    // A fresh store shows today's behaviour: nothing inverted, full volume, medium graphics.
    open();
    EXPECT_EQ(get<ui::Text>(window() + "/Label2").text, "INVERT LOOK");
    EXPECT_EQ(shown(2), "Off");
    EXPECT_EQ(shown(4), "100%");
    EXPECT_EQ(shown(7), "Medium");
    EXPECT_EQ(shown(8), "None");
    EXPECT_EQ(shown(10), "On");

    struct Case {
        const char* key;
        float slider;      // where the player drags it
        float stored;      // what the store then holds
        const char* text;  // what the screen shows
    };
    const Case cases[] = {
        {game::keys::Sensitivity, 3.5f, 3.5f, "3.5"},
        {game::keys::AimSensitivity, 0.5f, 0.5f, "x0.50"},
        {game::keys::InvertY, 1, 1, "On"},
        {game::keys::FieldOfView, 75, 75, "75"},
        {game::keys::MasterVolume, 0.5f, 0.5f, "50%"},
        {game::keys::EffectsVolume, 0.8f, 0.8f, "80%"},
        {game::keys::MusicVolume, 0.25f, 0.25f, "25%"},
        {game::keys::GraphicsQuality, 2, 2, "High"},
        {game::keys::FrameRateCap, 2, 60, "60 fps"},  // the third choice
        {game::keys::TextSize, 1.25f, 1.25f, "x1.25"},
        {game::keys::HitMarkers, 0, 0, "Off"},
        {game::keys::BulletCam, 0, 0, "Off"},
        {game::keys::ShowHints, 0, 0, "Off"},
        {game::keys::AimAssist, 1, 1, "On"},
    };
    const auto& rows = game::settings::all();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        ASSERT_STREQ(rows[i].key, c.key);
        std::string why;
        ASSERT_TRUE(ui::setSlider(engine(), sliderPath(int(i)), c.slider, &why)) << why;
        const float got = rows[i].isInt ? float(store().getInt(c.key)) : store().getFloat(c.key);
        EXPECT_NEAR(got, c.stored, 1e-4f);
        EXPECT_EQ(shown(int(i)), c.text);
    }
    // The volumes are applied at once: master times effects.
    EXPECT_NEAR(audio::AudioSystem::get().backend().masterVolume(), 0.4f, 1e-4f);

    // A new menu shows what was stored.
    newRun();
    open();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(shown(int(i)), cases[i].text);
        EXPECT_NEAR(get<ui::Slider>(sliderPath(int(i))).value(), cases[i].slider, 1e-4f);
    }
    EXPECT_NEAR(audio::AudioSystem::get().backend().masterVolume(), 0.4f, 1e-4f);
}

TEST_F(SettingsScreenTest, OpeningTheScreenStoresNothingAndOutOfRangeValuesReadAsTheNearestAllowed) {
    store().setFloat(game::keys::MasterVolume, 40.0f);
    store().setInt(game::keys::GraphicsQuality, -3);
    store().setInt(game::keys::FrameRateCap, 59);
    store().setFloat(game::keys::FieldOfView, NAN);
    open();
    // Only what was there before: showing the sliders (and setting their ranges) is not a change.
    EXPECT_FALSE(store().has(game::keys::InvertY));
    EXPECT_FALSE(store().has(game::keys::AimSensitivity));
    EXPECT_EQ(shown(4), "100%");
    EXPECT_EQ(shown(7), "Low");
    EXPECT_EQ(shown(8), "60 fps");
    EXPECT_EQ(shown(3), "60");
    EXPECT_NEAR(audio::AudioSystem::get().backend().masterVolume(), 1.0f, 1e-4f);
}

}  // namespace
