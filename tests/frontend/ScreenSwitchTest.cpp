// The guarded screen switch: its timeline behind the shared fader, the guard against taps during
// a switch (shared by several rows), the immediate extra step, and the order of the panel changes.
#include <gtest/gtest.h>

#include "frontend/PanelSwitcher.h"
#include "frontend/ScreenSwitch.h"
#include "frontend/register_frontend.h"
#include "platform/audio/AudioSystem.h"
#include "platform/fader/Fader.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "state/register_state.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string>& changes() {
    static std::vector<std::string> c;
    return c;
}

// Writes down when its object is switched on and off.
class Watch : public eng::Component {
public:
    void onEnable() override { changes().push_back(gameObject().name() + " on"); }
    void onDisable() override { changes().push_back(gameObject().name() + " off"); }
};

// A screen controller written the way the front end's screens use the switch: one row, a named
// switch routine, its own guard.
class Menu : public eng::Component {
public:
    eng::Ref<eng::GameObject> LevelSelection, MMCam, LSCam;

    static void bind(eng::Binder<Menu>& b) {
        b.field("LevelSelection", &Menu::LevelSelection);
        b.field("MMCam", &Menu::MMCam);
        b.field("LSCam", &Menu::LSCam);
        b.method("Fade", &Menu::Fade);
        b.method("levelscreen", &Menu::levelscreen);
    }
    game::ScreenSwitch fadeRow() {
        return {.atTap = {},
                .cue = nullptr,
                .routine = "levelscreen",
                .afterWait = {{LevelSelection, true}, {&gameObject(), false}, {MMCam, false}, {LSCam, true}}};
    }
    void Fade() { fadeRow().tap(*this, clicked); }
    eng::Routine levelscreen() { return game::ScreenSwitch::change(clicked, fadeRow().afterWait); }

    bool clicked = false;
};

constexpr const char* kMenuScene = R"({"objects": [
  {"id": "menu", "name": "Menu", "components": [{"type": "Watch"},
     {"type": "Menu", "LevelSelection": "#levels", "MMCam": "#mmcam", "LSCam": "#lscam"}]},
  {"id": "levels", "name": "LevelSelection", "active": false, "components": [{"type": "Watch"}]},
  {"id": "mmcam", "name": "MMCam", "components": [{"type": "Watch"}]},
  {"id": "lscam", "name": "LSCam", "active": false, "components": [{"type": "Watch"}]}]})";

class ScreenSwitchTest : public ::testing::Test {
protected:
    ScreenSwitchTest() {
        audio::registerTypes();
        ui::registerTypes();
        game::registerState();
        game::registerFrontend();
        auto& r = eng::TypeRegistry::instance();
        r.add<Watch>("Watch");
        r.add<Menu>("Menu");
        changes().clear();
    }
    float alpha() { return fader::Fader::instance().alpha(); }
    double now() { return w.engine().time().time; }
    bool active(const std::string& path) { return w.find(path).activeInHierarchy(); }
    int backCues() { return audio::AudioSystem::get().recorder()->countPlayed("ui_back"); }
    void tap(const std::string& path) {
        std::string why;
        ASSERT_TRUE(ui::tap(w.engine(), path, &why)) << why;
    }
    test::TestWorld w;
};

TEST_F(ScreenSwitchTest, CoveredForASecondPanelsChangeAtTwoUncoveredAtThree) {
    ASSERT_TRUE(w.loadJson("Menus", kMenuScene));
    w.step();
    changes().clear();
    Menu& menu = w.get<Menu>("Menu");
    const double tapAt = now();
    menu.Fade();
    EXPECT_TRUE(menu.clicked);

    double changedAt = -1, clearAt = -1;
    float alphaAtChange = -1;
    float last = 0;
    while (now() - tapAt < 3.2) {
        w.step();
        const double t = now() - tapAt;
        const float a = alpha();
        if (t <= 1.0 + 1e-6) {
            EXPECT_NEAR(a, static_cast<float>(t), 0.02f) << "covering at " << t;
            EXPECT_GE(a, last);
        }
        if (changedAt < 0 && active("LevelSelection")) {
            changedAt = t;
            alphaAtChange = a;
            EXPECT_FALSE(menu.clicked);  // released at the change
        }
        if (changedAt < 0) {
            EXPECT_TRUE(menu.clicked);
            EXPECT_TRUE(active("Menu"));
        }
        if (clearAt < 0 && changedAt > 0 && a == 0.0f) clearAt = t;
        last = a;
    }
    EXPECT_NEAR(changedAt, 2.0, 1.5 / 60.0);
    EXPECT_FLOAT_EQ(alphaAtChange, 1.0f);  // the change happens behind the cover
    EXPECT_NEAR(clearAt, 3.0, 1.5 / 60.0);
    // After the wait, in the row's order.
    const std::vector<std::string> order = {"LevelSelection on", "Menu off", "MMCam off", "LSCam on"};
    EXPECT_EQ(changes(), order);
}

TEST_F(ScreenSwitchTest, ASecondTapDuringTheSwitchIsDroppedAndTheGuardIsFreeAfterIt) {
    ASSERT_TRUE(w.load("FrontEndFixture"));
    w.step();
    auto& switcher = w.get<game::PanelSwitcher>("Canvas");
    tap("Canvas/First/ToSecond");
    EXPECT_TRUE(switcher.clicked());
    EXPECT_EQ(backCues(), 1);
    w.seconds(0.5);
    // Either row: one guard serves both, and a dropped tap plays no cue and does no extra step.
    w.find("FirstBanner").setActive(false);
    tap("Canvas/First/ToSecond");
    tap("Canvas/First/Back");
    EXPECT_EQ(backCues(), 1);
    EXPECT_FALSE(active("FirstBanner"));
    EXPECT_EQ(fader::Fader::instance().pending(), 3u);  // cover, switch, uncover: nothing more queued
    w.seconds(1.55);
    EXPECT_TRUE(active("Canvas/Second"));
    EXPECT_FALSE(active("Canvas/First"));
    EXPECT_FALSE(switcher.clicked());

    // The screen shown now accepts a switch at once, while the first one is still uncovering.
    w.find("SecondBanner").setActive(true);
    tap("Canvas/Second/Back");
    EXPECT_EQ(backCues(), 2);
    // The immediate extra step happens at the tap, two seconds before the panels change.
    EXPECT_TRUE(active("FirstBanner"));
    EXPECT_FALSE(active("SecondBanner"));
    EXPECT_TRUE(active("Canvas/Second"));
    w.seconds(1.0);
    // The second switch waits for the first one's uncover before covering again.
    EXPECT_TRUE(active("Canvas/Second"));
    w.seconds(3.0);
    EXPECT_TRUE(active("Canvas/First"));
    EXPECT_FALSE(active("Canvas/Second"));
    EXPECT_FALSE(switcher.clicked());
}

TEST_F(ScreenSwitchTest, UnknownRowsAndCuesAreSetUpErrors) {
    ASSERT_TRUE(w.loadJson("Screens", R"({"objects": [
      {"id": "a", "name": "A"}, {"id": "b", "name": "B", "active": false},
      {"name": "Switcher", "components": [{"type": "PanelSwitcher", "rows": [
        {"name": "Go", "cue": "NoSuchSound", "afterWait": [{"object": "#b", "active": true}, {"object": "#a", "active": false}]}]}]}]})"));
    w.step();
    auto& switcher = w.get<game::PanelSwitcher>("Switcher");
    switcher.Switch("Nowhere");
    EXPECT_TRUE(w.log().containsError("PanelSwitcher on \"Switcher\": has no row \"Nowhere\""));
    EXPECT_FALSE(switcher.clicked());
    switcher.Switch("Go");
    EXPECT_TRUE(w.log().containsError("PanelSwitcher on \"Switcher\": no cue named \"NoSuchSound\""));
    w.seconds(2.05);
    EXPECT_TRUE(active("B"));
    EXPECT_FALSE(active("A"));
}

TEST(SoundCues, ByFieldName) {
    EXPECT_EQ(game::soundCueNamed("BackSound"), &game::SoundCall::BackSound);
    EXPECT_EQ(game::soundCueNamed("GoodJobTeam"), &game::SoundCall::GoodJobTeam);
    EXPECT_EQ(game::soundCueNamed("ClickSound"), nullptr);  // a list, not a single clip
    EXPECT_EQ(game::soundCueNamed(""), nullptr);
}

}  // namespace
