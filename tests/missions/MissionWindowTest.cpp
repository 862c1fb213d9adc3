// The missions in a real (or virtual, Xvfb) window: the hunting HUD and the result dialog at every
// window size from 854 x 480 to 2560 x 1440 and at phone-like shapes (19.5:9, 4:3). Every text
// is measured with the window's own font where it is drawn: it must lie on the screen, overlap no
// other text, be large enough to read, stand on a shade that sets it off, and keep clear of the
// crosshair. Set HUNT_SHOT_DIR to keep the screenshots. Skipped when no display can be opened.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/RegisterAll.h"
#include "creatures/DamageManager.h"
#include "creatures/ScoreManager.h"
#include "missions/GamePlay.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/render/RainEffect.h"
#include "platform/render/Window.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiFrame.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"

namespace {

constexpr float kSmallestText = 16.0f;   // pixels: labels
constexpr float kSmallestValue = 20.0f;  // pixels: the numbers a hunter reads at a glance

float luminance(const eng::Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

bool overlaps(const ui::Rect& a, const ui::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

bool inside(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}

// A text as it stands on the screen: the box its glyphs fill.
struct Shown {
    std::string text;
    ui::Rect box;
    float size = 0;  // pixels
    eng::Color color;
    bool label = false;  // an immediate-mode label (drawn over every canvas)
    size_t order = 0;    // drawing order among the canvases' items
};

class MissionWindow : public ::testing::Test {
protected:
    MissionWindow() {
        app::registerAllTypes();
    }
    ~MissionWindow() override {
        if (window) window->close();
    }
    bool open(int w, int h) {
        if (window) window->close();
        window = std::make_unique<render::Window>();
        if (!window->open({"Hunter", w, h, false, false, false})) return false;
        window->attach(world.engine());
        return true;
    }
    // One frame drawn and read back, kept as HUNT_SHOT_DIR/<name>.png when that is set.
    const render::Capture& shot(const std::string& name) {
        std::filesystem::path png;
        if (const char* dir = std::getenv("HUNT_SHOT_DIR"))
            png = std::filesystem::path(dir) / (name + ".png");
        window->requestCapture(png);
        world.step();
        return window->lastCapture();
    }
    // Runs frames without drawing them: the software renderer is slow, and only pictures count.
    void run(double seconds) {
        window->detach();
        world.seconds(seconds);
        window->attach(world.engine());
    }

    float measure(std::string_view t, float size) const {
        ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
        return f->CalcTextSizeA(size, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
    }
    std::optional<ui::Rect> glyphBox(const std::string& text, const ui::Rect& r, float size, bool rich,
                                     ui::TextAnchor align, bool wrap, float scale) const {
        const auto runs =
            ui::parseRichText(text, ui::RunStyle{{1, 1, 1, 1}, size, false, false}, rich, scale);
        std::optional<ui::Rect> box;
        for (const ui::PlacedRun& p : ui::layoutText(
                 runs, r, align, wrap, [this](std::string_view t, float s) { return measure(t, s); })) {
            const ui::Rect g{p.x, p.y, measure(p.text, p.size), p.size};
            if (!box) {
                box = g;
            } else {
                const float x0 = std::min(box->x, g.x), y0 = std::min(box->y, g.y);
                box = ui::Rect{x0, y0, std::max(box->xMax(), g.xMax()) - x0,
                               std::max(box->yMax(), g.yMax()) - y0};
            }
        }
        return box;
    }

    // Every text drawn this frame (the canvases' and the labels of the last pass), and the images
    // with their drawing order.
    std::vector<Shown> texts(std::vector<std::pair<size_t, ui::DrawItem>>* images = nullptr) {
        const eng::vec2 size = window->size();
        std::vector<Shown> out;
        const ui::UiFrame frame = ui::buildFrame(world.engine(), size.x, size.y);
        for (size_t i = 0; i < frame.items.size(); ++i) {
            const ui::DrawItem& item = frame.items[i];
            if (item.image) {
                if (images) images->emplace_back(i, item);
                continue;
            }
            const ui::Text& t = *item.text;
            if (t.text.empty() || item.color.a <= 0) continue;
            const float px = static_cast<float>(t.fontSize) * item.scaleFactor;
            if (auto box =
                    glyphBox(t.text, item.rect, px, t.richText, t.alignment, t.wordWrap, item.scaleFactor))
                out.push_back({t.text, *box, px, item.color, false, i});
        }
        for (const ui::GuiLabel& l : ui::Gui::of(world.engine()).labels()) {
            if (l.text.empty() || l.color.a <= 0) continue;
            const float px = static_cast<float>(l.fontSize);
            if (auto box = glyphBox(l.text, l.rect, px, l.richText, l.alignment, l.wordWrap, 1.0f))
                out.push_back({l.text, *box, px, l.color, true, SIZE_MAX});
        }
        return out;
    }

    // Every text on the screen (no dialog up) lies on it, apart from the others, large enough to
    // read, away from the crosshair, on a shade that sets it off and uncovered; `want` among them.
    void expectReadableHud(const render::Capture& pic, const std::vector<std::string>& want) {
        const int W = pic.width, H = pic.height;
        std::vector<std::pair<size_t, ui::DrawItem>> images;
        const std::vector<Shown> hud = texts(&images);
        const ui::Rect screen{0, 0, float(W), float(H)};
        std::vector<std::string> seen;
        for (const Shown& t : hud) seen.push_back(t.text);
        for (const std::string& w : want)
            EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end()) << "not shown: " << w;
        const eng::vec2 centre{W * 0.5f, H * 0.5f};
        const ui::Rect crosshair{centre.x - H * 0.06f, centre.y - H * 0.06f, H * 0.12f, H * 0.12f};
        for (size_t i = 0; i < hud.size(); ++i) {
            const Shown& t = hud[i];
            SCOPED_TRACE("\"" + t.text + "\"");
            EXPECT_TRUE(inside(t.box, screen)) << "off the screen";
            const bool number = t.text.find_first_of("0123456789") != std::string::npos;
            EXPECT_GE(t.size, number ? kSmallestValue : kSmallestText) << "too small to read";
            EXPECT_FALSE(overlaps(t.box, crosshair)) << "over the crosshair";
            for (size_t k = i + 1; k < hud.size(); ++k)
                EXPECT_FALSE(overlaps(t.box, hud[k].box)) << "overlaps \"" << hud[k].text << "\"";
            // A shade drawn under it that sets it off, whatever lies behind.
            const bool shaded = std::any_of(images.begin(), images.end(), [&](const auto& im) {
                return im.first < t.order && inside(t.box, im.second.rect) && im.second.color.a >= 0.3f &&
                       std::abs(luminance(im.second.color) - luminance(t.color)) >= 0.45f;
            });
            EXPECT_TRUE(shaded) << "stands on the bare view";
            for (const auto& [order, im] : images)
                EXPECT_FALSE(order > t.order && overlaps(im.rect, t.box) && im.color.a > 0.05f)
                    << "covered by a panel drawn after it";
            // And on the picture: the text's colour against what is around its glyphs.
            std::vector<float> lum;
            for (int y = std::max(0, int(t.box.y)); y < std::min(H, int(t.box.yMax())); ++y)
                for (int x = std::max(0, int(t.box.x)); x < std::min(W, int(t.box.xMax())); ++x) {
                    const uint8_t* p = &pic.rgba[(size_t(y) * W + x) * 4];
                    lum.push_back(luminance({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}));
                }
            ASSERT_FALSE(lum.empty());
            std::nth_element(lum.begin(), lum.begin() + lum.size() / 2, lum.end());
            EXPECT_GE(std::abs(luminance(t.color) - lum[lum.size() / 2]), 0.4f) << "too little contrast";
        }
    }

    // The dialog at `path` lies on the screen, nothing is drawn over it but its own texts, and
    // those lie inside it, apart, large enough, and include `want`.
    void expectDialog(const std::string& path, const std::vector<std::string>& want) {
        SCOPED_TRACE(path);
        const eng::vec2 size = window->size();
        std::vector<std::pair<size_t, ui::DrawItem>> images;
        const std::vector<Shown> all = texts(&images);
        const ui::Rect dialog = ui::screenRectOf(world.find(path), size.x, size.y);
        EXPECT_TRUE(inside(dialog, {0, 0, size.x, size.y}));
        size_t dialogOrder = SIZE_MAX;
        for (const auto& [order, im] : images)
            if (im.rect == dialog) dialogOrder = order;
        ASSERT_NE(dialogOrder, SIZE_MAX);
        std::vector<Shown> on;  // what is drawn on the dialog, over its panel
        for (const Shown& t : all) {
            SCOPED_TRACE("\"" + t.text + "\"");
            if (!overlaps(t.box, dialog) || t.order < dialogOrder) continue;
            EXPECT_FALSE(t.label) << "a label drawn over the dialog";
            EXPECT_TRUE(inside(t.box, dialog)) << "sticks out of the dialog";
            on.push_back(t);
        }
        std::vector<std::string> shown;
        for (const Shown& t : on) shown.push_back(t.text);
        for (const std::string& w : want)
            EXPECT_NE(std::find(shown.begin(), shown.end(), w), shown.end()) << "not in the dialog: " << w;
        for (size_t i = 0; i < on.size(); ++i) {
            EXPECT_GE(on[i].size, kSmallestText) << on[i].text;
            for (size_t k = i + 1; k < on.size(); ++k)
                EXPECT_FALSE(overlaps(on[i].box, on[k].box)) << on[i].text << " / " << on[k].text;
        }
    }

    test::TestWorld world;
    std::unique_ptr<render::Window> window;
};

struct Size {
    int w, h;
    const char* what;
};
const Size kSizes[] = {
    {854, 480, "smallest window"}, {1280, 720, "720p"},         {1920, 1080, "1080p"},
    {2560, 1440, "1440p"},         {1040, 480, "phone 19.5:9"}, {2340, 1080, "phone 19.5:9"},
    {640, 480, "tablet 4:3"},      {1024, 768, "tablet 4:3"},   {1440, 1080, "tablet 4:3"},
};

std::string where(const Size& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h) + " (" + s.what + ")";
}

// The hunt's HUD with everything a kill brings up, then the result dialog, at every size.
TEST_F(MissionWindow, TheHudAndTheResultDialogAreReadableAtEverySize) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(where(s));
        if (!open(s.w, s.h)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        ASSERT_EQ(window->size(), eng::vec2(s.w, s.h));
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        world.settings().setInt("UnlockedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        world.step();
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(1.0);
        // A kill: its notice and the score's pop-up.
        game::GamePlay& gp = *eng::findObjectOfType<game::GamePlay>();
        eng::findObjectOfType<game::ScoreManager>()->AddScore(20, 48.6f);
        gp.UpdateKills("Wolf");
        const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        const render::Capture& pic = shot("hud_" + tag);
        ASSERT_EQ(pic.width, s.w);

        expectReadableHud(pic, {"SCORE 100", "BEST 48 M.", "48 M.\n+100", "KILLS", "1 / 3", "AMMO", "30",
                                "GRENADES", "3", "Wolf  Hunt   10Pts"});

        // The result dialog: over everything, its own texts apart and inside it.
        gp.ScoreChanged(2400);
        gp.UpdateKills("Wolf");
        gp.UpdateKills("Wolf");
        run(2.2);
        ASSERT_TRUE(world.find("Canvas/LevelCompleteDG").activeInHierarchy());
        shot("complete_" + tag);
        expectDialog("Canvas/LevelCompleteDG",
                     {"Level Complete", "Score", "2400", "Cash earned", "500", "Next"});
    }
}

// The pause dialog, with its way to the settings screen, at every size; the settings screen over
// the paused hunt where the window is wide and tall enough for its two columns.
TEST_F(MissionWindow, ThePauseDialogAndItsSettingsScreenAreReadable) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(where(s));
        if (!open(s.w, s.h)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        world.step();
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(0.5);
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/PauseButton"));
        run(0.1);
        shot("pause_" + tag);
        expectDialog("Canvas/PauseDG", {"Paused", "Aim", "Menu", "Restart", "Settings", "Resume"});

        ASSERT_TRUE(ui::click(world.engine(), "Canvas/PauseDG/Settings"));
        run(0.1);
        ASSERT_TRUE(world.find("Canvas/SettingsPanel/Window").activeInHierarchy());
        if (s.h >= 720 && s.w * 1080 >= s.h * 1800) {
            shot("pause_settings_" + tag);
            expectDialog("Canvas/SettingsPanel/Window", {"SETTINGS", "LOOK SENSITIVITY", "MASTER VOLUME"});
        }
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/SettingsPanel/CloseBtn"));
        run(0.1);
        EXPECT_TRUE(world.find("Canvas/PauseDG").activeInHierarchy());
        EXPECT_FALSE(world.find("Canvas/SettingsPanel").activeInHierarchy());
    }
}

// The other ends of a mission, which say what happened, and a rainy forest hunt with a hit's
// floating text, at the smallest window and the narrowest shape.
TEST_F(MissionWindow, TheOtherOutcomesSayWhatHappenedAndTheForestHuntRains) {
    for (const Size& s : {Size{854, 480, "smallest window"}, Size{640, 480, "tablet 4:3"}}) {
        SCOPED_TRACE(where(s));
        if (!open(s.w, s.h)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        world.step();
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(0.5);
        eng::findObjectOfType<game::GamePlay>()->Charged("Wolf");
        shot("charged_" + tag);
        expectDialog("Canvas/TimeOverDG", {"Charged Down", "Menu", "Restart"});

        // Waves: every wave gone without the kills.
        eng::Time::setTimeScale(1);
        eng::Random::seed(2);  // a load with rain
        world.settings().setInt("SelectedLevel", 0);
        ASSERT_TRUE(world.load("GamePlay_1"));
        world.step();
        ASSERT_TRUE(world.find("Weather").getComponent<render::RainEffect>()->enabled());
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(4.0);
        auto* deer = eng::findObjectOfType<game::DamageManager>();
        ASSERT_NE(deer, nullptr);
        deer->ApplyDamage(30, eng::vec3(0), 40, 2);
        run(0.3);
        expectReadableHud(shot("forest_" + tag), {"HEADSHOT -30", "Here they come!"});
        eng::findObjectOfType<game::GamePlay>()->LevelFailed();
        shot("failed_" + tag);
        expectDialog("Canvas/LevelFailedDG", {"Mission Failed", "Every wave has passed without enough kills.",
                                              "Score", "Cash earned", "0"});
    }
}

// The openings of the helicopter and rocket scenes play without the hunting HUD (the pause control
// stays); the HUD comes with the hunt, its timer at the level's full time.
TEST_F(MissionWindow, TheOpeningsPlayWithoutTheHudAndTheHuntStartsWithItsFullTime) {
    if (!open(854, 480)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
    struct Opening {
        const char* scene;
        double into;   // seconds from the start control to a moment of the opening
        double after;  // and on to the first seconds of the hunt
    };
    for (const Opening& o : {Opening{"GamePlay_2", 6, 13}, Opening{"GamePlay_3", 4, 14}}) {
        SCOPED_TRACE(o.scene);
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 0);
        ASSERT_TRUE(world.load(o.scene));
        world.step();
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(o.into);
        shot(std::string("opening_") + o.scene);
        std::vector<std::string> seen;
        for (const Shown& t : texts()) seen.push_back(t.text);
        EXPECT_EQ(seen, std::vector<std::string>{"II"}) << "only the pause control shows";
        run(o.after);
        game::GamePlay& gp = *eng::findObjectOfType<game::GamePlay>();
        ASSERT_TRUE(gp.counting()) << "the hunt has begun";
        const std::string full = game::GamePlay::timerText(gp.remainingTime());
        expectReadableHud(shot(std::string("hunt_") + o.scene), {"SCORE 0", "KILLS", "0 / 4", "AMMO", full});
    }
}

}  // namespace
