// The immediate-mode label layer: each label keeps the style in effect when it was drawn, and a
// drawer's changes to its skin's label style outlive its own drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "UiTestSupport.h"
#include "platform/ui/Gui.h"

using uitest::UiTest;

namespace uitest {

// Draws like the score overlay: restyles the current skin's label, then draws with it.
class Overlay : public eng::Component {
public:
    std::shared_ptr<ui::GuiSkin> skin;
    int score = 0;
    static void bind(eng::Binder<Overlay>& b) {
        b.field("skin", &Overlay::skin);
        b.field("score", &Overlay::score);
    }
    void onGUI() override {
        ui::Gui& gui = ui::Gui::current();
        if (skin) gui.setSkin(skin);
        ui::GuiStyle& label = gui.skin().label;
        label.fontSize = 35;
        label.normal.textColor = {0, 0, 0, 1};
        label.alignment = ui::TextAnchor::MiddleLeft;
        gui.label({20, 20, 300, 40}, "SCORE " + std::to_string(score));
        label.fontSize = 20;
        gui.label({20, 60, 300, 40}, "BEST 0 M.");
        label.fontSize = 35;
        label.alignment = ui::TextAnchor::MiddleCenter;
        gui.label({ui::screenWidth() * 0.5f - 150, ui::screenHeight() * 0.5f - 50, 300, 100}, "12 M.\n+50");
    }
};

// Draws with whatever the current skin says, without touching it.
class Plain : public eng::Component {
public:
    std::string text = "plain";
    static void bind(eng::Binder<Plain>& b) { b.field("text", &Plain::text); }
    void onGUI() override { ui::Gui::current().label({0, 0, 100, 20}, text); }
};

}  // namespace uitest

namespace {

void registerGuiTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<uitest::Overlay>("Overlay");
    r.add<uitest::Plain>("Plain");
}

class GuiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        registerGuiTypes();
    }
};

TEST_F(GuiTest, LabelsKeepTheStyleOfTheirMoment) {
    load(R"({"objects": [{"name": "Score", "components": [{"type": "Overlay", "score": 2600}]}]})");
    w.step();  // onGUI runs for started components only
    const auto labels = ui::guiLabels(w.engine());
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "SCORE 2600");
    EXPECT_EQ(labels[0].rect, (ui::Rect{20, 20, 300, 40}));
    EXPECT_EQ(labels[0].fontSize, 35);
    EXPECT_EQ(labels[0].color, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(labels[0].alignment, ui::TextAnchor::MiddleLeft);
    EXPECT_EQ(labels[1].fontSize, 20);
    EXPECT_EQ(labels[1].alignment, ui::TextAnchor::MiddleLeft);
    EXPECT_EQ(labels[2].text, "12 M.\n+50");
    EXPECT_EQ(labels[2].fontSize, 35);
    EXPECT_EQ(labels[2].alignment, ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(labels[2].rect, (ui::Rect{810, 490, 300, 100}));

    // The next pass starts empty, not with the last pass's labels.
    EXPECT_EQ(ui::guiLabels(w.engine()).size(), 3u);
    w.step();
    EXPECT_TRUE(ui::Gui::of(w.engine()).labels().empty());

    // A different screen moves the centred pop-up.
    ui::Gui::of(w.engine()).setScreenSize(1280, 720);
    EXPECT_EQ(ui::guiLabels(w.engine())[2].rect, (ui::Rect{490, 310, 300, 100}));
}

TEST_F(GuiTest, StyleChangesPersistIntoLaterDrawersAndPasses) {
    // "First" draws before the overlay in every pass, "Last" after it.
    load(R"({"objects": [
      {"name": "First", "components": [{"type": "Plain", "text": "first"}]},
      {"name": "Score", "components": [{"type": "Overlay"}]},
      {"name": "Last", "components": [{"type": "Plain", "text": "last"}]}]})");
    w.step();
    const ui::GuiStyle fresh;
    auto labels = ui::guiLabels(w.engine());
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].text, "first");  // the default skin, untouched so far
    EXPECT_EQ(labels[0].fontSize, fresh.fontSize);
    EXPECT_EQ(labels[0].color, fresh.normal.textColor);
    EXPECT_EQ(labels[4].text, "last");  // the overlay's last settings, still in effect
    EXPECT_EQ(labels[4].fontSize, 35);
    EXPECT_EQ(labels[4].alignment, ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(labels[4].color, (eng::Color{0, 0, 0, 1}));

    labels = ui::guiLabels(w.engine());  // the next pass: the change was to the skin itself
    EXPECT_EQ(labels[0].text, "first");
    EXPECT_EQ(labels[0].fontSize, 35);
    EXPECT_EQ(labels[0].alignment, ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(labels[0].color, (eng::Color{0, 0, 0, 1}));
}

// A temporary assets folder with a skins/ subfolder, and an engine of its own on it.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::registerTypes();
        registerGuiTypes();
        dir_ = std::filesystem::temp_directory_path() /
               ("hunt-ui-skins-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_ / "skins");
        write(
            "Score",
            R"({"label": {"fontSize": 22, "normal": {"textColor": "#ff0000"}, "alignment": "LowerRight"}})");
        write("Broken", R"({"label": {"fontSise": 22}})");
        eng::EngineOptions o;
        o.assetsDir = dir_;
        engine_ = std::make_unique<eng::Engine>(o);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "skins" / (name + ".json")) << text;
    }
    std::filesystem::path dir_;
    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(SkinTest, SkinAssetIsSharedAndSetOnlyForItsPass) {
    ASSERT_TRUE(engine_->loadSceneFromJson("S", eng::Json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Plain", "text": "before"}]},
      {"name": "Score", "components": [{"type": "Overlay", "skin": "Score"}]},
      {"name": "B", "components": [{"type": "Plain", "text": "after"}]},
      {"name": "Also", "components": [{"type": "Overlay", "skin": "Score"}]}]})")));
    auto* a = engine_->findByPath("Score")->getComponent<uitest::Overlay>();
    auto* b = engine_->findByPath("Also")->getComponent<uitest::Overlay>();
    ASSERT_TRUE(a->skin);
    EXPECT_EQ(a->skin, b->skin);  // one instance per name
    EXPECT_EQ(a->skin->label.fontSize, 22);
    EXPECT_EQ(a->skin->label.normal.textColor, (eng::Color{1, 0, 0, 1}));
    engine_->step();
    const auto labels = ui::guiLabels(*engine_);
    ASSERT_EQ(labels.size(), 8u);
    EXPECT_EQ(labels[0].fontSize, ui::GuiStyle{}.fontSize);  // the default skin
    EXPECT_EQ(labels[4].text, "after");  // the overlay's skin is current for the rest of the pass
    EXPECT_EQ(labels[4].fontSize, 35);
    // The overlay restyled its own skin, not the default one.
    EXPECT_EQ(ui::Gui::of(*engine_).defaultSkin().label.fontSize, ui::GuiStyle{}.fontSize);
    EXPECT_EQ(a->skin->label.fontSize, 35);
    // A new pass starts with the default skin current again.
    ui::runGuiPass(*engine_);
    EXPECT_EQ(ui::Gui::of(*engine_).labels()[0].fontSize, ui::GuiStyle{}.fontSize);
}

TEST_F(SkinTest, BadSkinsAreRefusedWithTheSceneFile) {
    eng::LogCapture log;
    struct Case {
        const char* skin;
        const char* fragment;
    } cases[] = {
        {"Missing", "no GUI skin \"Missing\""},
        {"Broken", "unknown field 'fontSise'"},
        {"../skins/Score", "bad GUI skin name"},
    };
    for (const Case& k : cases) {
        log.clear();
        const std::string scene =
            std::string(R"({"objects": [{"name": "S", "components": [{"type": "Overlay", "skin": ")") +
            k.skin + R"("}]}]})";
        EXPECT_FALSE(engine_->loadSceneFromJson("S", eng::Json::parse(scene))) << k.skin;
        EXPECT_TRUE(log.anyContaining(k.fragment)) << k.skin;
    }
}

}  // namespace
