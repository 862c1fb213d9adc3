// The score overlay: the points of a kill, the labels it draws through the immediate-mode layer
// and the 3-second pop-up.
#include <climits>

#include "CreatureTestSupport.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Testing.h"

namespace creaturetest {
namespace {

using game::ScoreManager;

TEST(ScoreManagerScoring, PointsByDistance) {
    struct Case {
        int score;
        float distance;
        int32_t points;
    } cases[] = {
        {100, 250, 2600}, {100, 600, 12200}, {100, 1000, 20200}, {10, 1600, 16100}, {50, 4.9f, 50},
        {0, 800, 0},      {100, 500, 5100},  {100, 1500, 75500}, {100, 0, 100},     {7, 9.999f, 7},
        {7, 10, 14},      {-10, 20, -30},    {10, -25, -10},  // trunc toward zero: -2.5 -> -2, + 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreManager::scoreFor(c.score, c.distance), c.points) << c.score << " at " << c.distance;
}

TEST(ScoreManagerScoring, WholeNumbersAreFloored) {
    EXPECT_EQ(ScoreManager::wholeNumber(123.9f), "123");
    EXPECT_EQ(ScoreManager::wholeNumber(0.0f), "0");
    EXPECT_EQ(ScoreManager::wholeNumber(-0.0f), "0");
    EXPECT_EQ(ScoreManager::wholeNumber(-0.5f), "-1");
    EXPECT_EQ(ScoreManager::wholeNumber(1e20f), "100000002004087734272");
}

class ScoreManagerTest : public CreatureTest {
protected:
    void SetUp() override { loadScene(huntScene("", /*mission=*/false)); }
    std::vector<ui::GuiLabel> labels() { return ui::guiLabels(w.engine()); }
};

TEST_F(ScoreManagerTest, FirstFrameStartsFromZero) {
    w.restart();
    ASSERT_TRUE(w.loadJson("S", R"({"objects": [{"name": "Score", "components": [
        {"type": "ScoreManager", "Score": 77, "BestDistance": 12.5}]}]})"));
    auto& s = w.get<ScoreManager>("Score");
    EXPECT_EQ(s.Score, 77);
    w.step();
    EXPECT_EQ(s.Score, 0);
    EXPECT_EQ(s.BestDistance, 0.0f);
}

TEST_F(ScoreManagerTest, ScoreAddsUpWrapsAndKeepsTheBestDistance) {
    ScoreManager& s = score();
    s.AddScore(100, 250);
    s.AddScore(10, 1600);
    EXPECT_EQ(s.Score, 2600 + 16100);
    EXPECT_EQ(s.BestDistance, 1600.0f);
    s.AddScore(0, 800);  // no points, still a shorter distance than the best
    EXPECT_EQ(s.Score, 18700);
    EXPECT_EQ(s.BestDistance, 1600.0f);
    EXPECT_EQ(s.lastDistance(), 800.0f);
    EXPECT_TRUE(s.popupShown());
    s.Score = INT_MAX;
    s.AddScore(1, 5);
    EXPECT_EQ(s.Score, INT_MIN);
}

TEST_F(ScoreManagerTest, LabelsWithTheirRectanglesSizesAndStyles) {
    ScoreManager& s = score();
    auto l = labels();
    ASSERT_EQ(l.size(), 2u);  // no pop-up before a kill
    EXPECT_EQ(l[0].text, "SCORE 0");
    EXPECT_EQ(l[0].rect, (ui::Rect{20, 20, 300, 40}));
    EXPECT_EQ(l[0].fontSize, 35);
    EXPECT_EQ(l[0].color, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(l[0].alignment, ui::TextAnchor::MiddleLeft);
    EXPECT_EQ(l[1].text, "BEST 0 M.");
    EXPECT_EQ(l[1].rect, (ui::Rect{20, 60, 300, 40}));
    EXPECT_EQ(l[1].fontSize, 20);
    EXPECT_EQ(l[1].alignment, ui::TextAnchor::MiddleLeft);

    s.AddScore(10, 123.9f);
    l = labels();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text, "SCORE 130");
    EXPECT_EQ(l[1].text, "BEST 123 M.");
    EXPECT_EQ(l[2].text, "123 M.\n+130");
    EXPECT_EQ(l[2].rect, (ui::Rect{810, 490, 300, 100}));  // a 1920 × 1080 screen
    EXPECT_EQ(l[2].fontSize, 35);
    EXPECT_EQ(l[2].alignment, ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(l[2].color, (eng::Color{0, 0, 0, 1}));

    // The pop-up follows the screen's size.
    ui::Gui::of(w.engine()).setScreenSize(1280, 720);
    l = labels();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].rect, (ui::Rect{490, 310, 300, 100}));
}

TEST_F(ScoreManagerTest, TheOverlayChangesItsSkinsLabelStyleForGood) {
    auto skin = std::make_shared<ui::GuiSkin>();
    skin->label.fontSize = 11;
    skin->label.normal.textColor = eng::Color{1, 1, 1, 1};
    score().skin = skin;
    score().AddScore(1, 1);
    labels();
    EXPECT_EQ(skin->label.fontSize, 35);  // left by the pop-up
    EXPECT_EQ(skin->label.normal.textColor, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(skin->label.alignment, ui::TextAnchor::MiddleCenter);
    // Without a skin it is the default skin that changes.
    score().skin = nullptr;
    labels();
    EXPECT_EQ(ui::Gui::of(w.engine()).defaultSkin().label.fontSize, 35);
}

TEST_F(ScoreManagerTest, PopupLastsThreeScaledSecondsFromTheLatestKill) {
    ScoreManager& s = score();
    s.AddScore(10, 50);
    w.seconds(2.0);
    EXPECT_TRUE(s.popupShown());
    s.AddScore(20, 5);  // a new kill restarts the three seconds and replaces the text
    w.seconds(2.5);
    EXPECT_TRUE(s.popupShown());
    auto l = labels();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].text, "5 M.\n+20");
    // Held while game time stands still.
    eng::Time::setTimeScale(0);
    w.seconds(2.0);
    EXPECT_TRUE(s.popupShown());
    eng::Time::setTimeScale(1);
    w.seconds(0.6);
    EXPECT_FALSE(s.popupShown());
    EXPECT_EQ(labels().size(), 2u);
}

// Over a mission's dialogs the overlay draws nothing: a kill's pop-up held by the stopped game time
// would otherwise stand over the result panel. The mission's result panel gets the score instead.
TEST_F(ScoreManagerTest, NothingIsDrawnOverTheMissionsDialogsAndTheScoreGoesToTheResultPanel) {
    w.restart();
    loadScene(huntScene("", /*mission=*/true, /*score=*/true, /*killTarget=*/1));
    ASSERT_EQ(labels().size(), 0u) << "the objective dialog is up";
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
    EXPECT_EQ(labels().size(), 2u);
    score().AddScore(10, 42);
    EXPECT_EQ(labels().size(), 3u);
    gp().UpdateKills("Deer");
    w.seconds(2.1);  // the completion comes while the pop-up would still show
    ASSERT_TRUE(w.find("Canvas/LevelCompleteDG").activeInHierarchy());
    EXPECT_TRUE(score().popupShown()) << "held by the stopped game time";
    EXPECT_EQ(labels().size(), 0u);
    EXPECT_EQ(ui::textAt(w.engine(), "Canvas/ScoreParent/Score"), "50");
}

// Given the HUD's texts, the overlay writes its lines into them and shows the pop-up's object only
// while the pop-up is up (and no dialog is); it draws no labels of its own then.
TEST_F(ScoreManagerTest, WithTheHudsTextsTheLinesGoThereAndThePopupObjectComesAndGoes) {
    w.restart();
    loadScene(R"({"objects": [
        {"id": "level", "name": "Level", "active": false}, {"id": "spawn", "name": "Spawn"},
        {"prefab": "MissionHUD", "id": "hud", "overrides": {"GamePlay": {"Levels": ["#level"],
            "_levelStats": [{"LevelStory": "Hunt.", "totaltime": 600, "LevelScore": 100, "AnimalToKill": 5}],
            "PlayerPos": ["#spawn"]}}},
        {"prefab": "ScoreOverlay", "overrides": {"ScoreManager": {"ScoreLabel": "#hud/scoreLine:Text",
            "BestLabel": "#hud/bestLine:Text", "PopupLabel": "#hud/scorePopup:Text"}}}]})");
    auto text = [&](const char* path) { return w.get<ui::Text>(path).text; };
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
    w.step();
    EXPECT_EQ(text("Canvas/ScoreLine"), "SCORE 0");
    EXPECT_EQ(text("Canvas/BestLine"), "BEST 0 M.");
    EXPECT_FALSE(w.find("Canvas/ScorePopup").activeSelf());
    EXPECT_TRUE(labels().empty());

    score().AddScore(10, 123.9f);
    EXPECT_EQ(text("Canvas/ScoreLine"), "SCORE 130");
    EXPECT_EQ(text("Canvas/BestLine"), "BEST 123 M.");
    EXPECT_EQ(text("Canvas/ScorePopup"), "123 M.\n+130");
    EXPECT_TRUE(w.find("Canvas/ScorePopup").activeSelf());
    EXPECT_TRUE(labels().empty());
    gp().Pause();
    w.step();
    EXPECT_FALSE(w.find("Canvas/ScorePopup").activeSelf()) << "not over the pause dialog";
    gp().Resume();
    w.step();
    EXPECT_TRUE(w.find("Canvas/ScorePopup").activeSelf());
    w.seconds(3.1);
    EXPECT_FALSE(w.find("Canvas/ScorePopup").activeSelf());
}

// Each hit on a living animal floats a text with its damage off beside the crosshair: a copy of
// the HUD's template that drifts to a nearby spot, switches itself off and is removed.
TEST_F(ScoreManagerTest, EachHitFloatsItsDamageBesideTheCrosshairAndTheTextGoesAgain) {
    w.restart();
    loadScene(R"({"objects": [
        {"id": "level", "name": "Level", "active": false}, {"id": "spawn", "name": "Spawn"},
        {"id": "waypoints", "name": "Waypoints", "children": [{"name": "W0", "position": [0, 0, 20]}]},
        {"prefab": "Deer", "position": [0, 0, 0], "overrides": {"DeerAi": {"Waypoint": "#waypoints"}}},
        {"prefab": "MissionHUD", "id": "hud", "overrides": {"GamePlay": {"Levels": ["#level"],
            "_levelStats": [{"LevelStory": "Hunt.", "totaltime": 600, "LevelScore": 100, "AnimalToKill": 5}],
            "PlayerPos": ["#spawn"]}}},
        {"prefab": "ScoreOverlay", "overrides": {"ScoreManager": {"HitText": "#hud/hitText"}}}]})");
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
    w.step();
    auto floating = [&] {
        std::vector<eng::GameObject*> out;
        for (eng::Transform* c : w.find("Canvas/HitTexts").transform().children())
            if (c->gameObject().activeSelf() && !c->gameObject().destroyPending())
                out.push_back(&c->gameObject());
        return out;
    };
    ASSERT_TRUE(floating().empty());
    dm("Deer").ApplyDamage(30, vec3(0), 40, 0);
    dm("Deer").ApplyDamage(25, vec3(0), 40, 2);
    auto texts = floating();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->getComponent<ui::Text>()->text, "-30");
    EXPECT_EQ(texts[1]->getComponent<ui::Text>()->text, "HEADSHOT -25");
    EXPECT_FALSE(w.find("Canvas/HitTexts/HitText").activeSelf()) << "the template stays hidden";
    w.seconds(0.7);
    const eng::vec3 drift = texts[0]->transform().localPosition();
    EXPECT_GT(glm::length(drift), 0.0f) << "sent off to a nearby spot";
    EXPECT_LE(std::max(std::abs(drift.x), std::abs(drift.y)), 150.0f);
    w.seconds(2.0);
    EXPECT_TRUE(floating().empty());
    w.step();
    EXPECT_EQ(w.find("Canvas/HitTexts").transform().childCount(), 1) << "the copies are removed";
    dm("Deer").ApplyDamage(500, vec3(0), 40, 0);  // the killing hit floats too; a dead animal's none
    dm("Deer").ApplyDamage(10, vec3(0), 40, 0);
    EXPECT_EQ(floating().size(), 1u);
}

}  // namespace
}  // namespace creaturetest
