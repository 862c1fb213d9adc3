// A real mission played with a gamepad (SDL's virtual joystick, the game's input map): the right
// stick looks with the stored sensitivity and invert-Y, the right trigger fires, Start pauses and,
// with the pause dialog up, Start or B resume through its cancel control, and A presses the focus.
#include <gtest/gtest.h>

#include <string>

#include "app/RegisterAll.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/render/InputMapper.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"
#include "support/VirtualPad.h"

namespace {

class PadPlay : public ::testing::Test {
protected:
    PadPlay() { app::registerAllTypes(); }
    void SetUp() override {
        pad.bindings = render::InputMap::of(w.engine()).pad();
        ASSERT_FALSE(pad.bindings.entries.empty()) << "the input map binds the pad";
        ASSERT_TRUE(pad.open());
        vpad = std::make_unique<test::VirtualPad>();
        if (!vpad->ok()) GTEST_SKIP() << "SDL has no virtual joystick here";
        eng::Time::setTimeScale(1);
        w.settings().setInt("SelectedLevel", 2);
        ASSERT_TRUE(w.load("GamePlay SandStorm"));
        frame();
        ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
        frames(30);
        ASSERT_TRUE(playing());
    }
    void TearDown() override {
        vpad.reset();
        pad.close();
        eng::Time::setTimeScale(1);
    }
    // As the window decides: the pad plays while the game holds the pointer.
    bool playing() { return w.engine().system<render::RenderWorld>().cursorLocked(); }
    void frame() {
        test::VirtualPad::poll(pad, w.engine(), playing());
        w.step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void press(SDL_GameControllerButton b) {
        vpad->button(b, true);
        frame();
        vpad->button(b, false);
        frame();
    }
    bool shown(const std::string& path) { return w.find(path).activeInHierarchy(); }
    kits::FirstPersonController& fpc() { return *eng::findObjectOfType<kits::FirstPersonController>(); }

    test::TestWorld w;
    render::Gamepad pad;
    std::unique_ptr<test::VirtualPad> vpad;
};

TEST_F(PadPlay, TheRightStickLooksWithTheStoredSensitivityAndInvertY) {
    struct Case {
        const char* what;
        float sensitivity;
        int invert;
        float pitch;  // after 0.2 s of the stick full up: 75 look units a second, × sensitivity
    };
    const Case cases[] = {{"sensitivity 2", 2, 0, -30}, {"sensitivity 4", 4, 0, -60}, {"inverted", 2, 1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.settings().setFloat("Sensitivity", c.sensitivity);
        w.settings().setInt("InvertY", c.invert);
        fpc().setLook(fpc().yaw(), 0);
        const float yaw = fpc().yaw();
        vpad->axis(SDL_CONTROLLER_AXIS_RIGHTY, -1);  // up
        frames(12);
        vpad->axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
        frame();
        EXPECT_NEAR(fpc().pitch(), c.pitch, 1.0f) << "negative looks up";
        EXPECT_NEAR(fpc().yaw(), yaw, 1e-3f);
    }
    // Right turns right.
    const float yaw = fpc().yaw();
    vpad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 1);
    frames(6);
    vpad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    frame();
    EXPECT_NEAR(std::fmod(fpc().yaw() - yaw + 360.0f, 360.0f), 15.0f, 1.0f);
}

TEST_F(PadPlay, TheTriggerFiresStartPausesAndTheDialogsCancelResumes) {
    ui::Text& ammo = w.get<ui::Text>("Player/WeaponHUD/Ammo");
    const std::string full = ammo.text;
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    frames(20);
    vpad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frame();
    EXPECT_LT(std::stoi(ammo.text), std::stoi(full)) << "shots fired";

    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(shown("Canvas/PauseDG"));
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FALSE(playing()) << "the dialog frees the pointer: the pad works the dialog";
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(shown("Canvas/PauseDG")) << "start again resumes";
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);

    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(shown("Canvas/PauseDG"));
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(shown("Canvas/PauseDG")) << "B resumes too";

    // With the dialog up, the d-pad shows the focus and A presses what it is on.
    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(shown("Canvas/PauseDG"));
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ui::Selectable* f = ui::Focus::of(w.engine()).focused(w.engine());
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4 && f->gameObject().name() != "Resume"; ++i) {
        press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        f = ui::Focus::of(w.engine()).focused(w.engine());
    }
    ASSERT_EQ(f->gameObject().name(), "Resume");
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(shown("Canvas/PauseDG"));
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
