// Scenario selectors: choosing among objects that share a path, by number, liveness, component,
// tag and distance from the player, and the failures a bad selector reports.
#include <gtest/gtest.h>

#include <string>

#include "app/RegisterAll.h"
#include "app/Selector.h"
#include "creatures/DamageManager.h"
#include "support/TestWorld.h"

namespace {

class SelectorTest : public ::testing::Test {
protected:
    SelectorTest() { app::registerAllTypes(); }

    void SetUp() override {
        // Two deer of one herd, two wolf copies at the root (as a wave spawner leaves them), a
        // tagged post, an object whose own name has brackets in it, and the player.
        ASSERT_TRUE(w.loadJson("Selectors", R"({"objects": [
            {"name": "Player", "tag": "Player", "position": [0, 0, 0]},
            {"name": "Herd", "children": [
                {"name": "Deer", "position": [0, 0, 30], "components": [{"type": "DamageManager"}]},
                {"name": "Deer", "position": [0, 0, 10], "components": [{"type": "DamageManager"}]}]},
            {"name": "Wolf", "position": [20, 0, 0], "tag": "Target", "components": [{"type": "DamageManager"}]},
            {"name": "Wolf", "position": [5, 0, 0], "tag": "Target", "active": false,
             "components": [{"type": "DamageManager"}]},
            {"name": "Post", "position": [1, 0, 1], "tag": "Target"},
            {"name": "Odd[1]", "position": [7, 0, 7]}]})"));
        w.step();
    }

    // The selected object's z and x, or the failure text.
    std::string pick(const std::string& selector) {
        std::string failure;
        eng::GameObject* o = app::selectObject(w.engine(), selector, failure);
        if (!o) return "failed: " + failure;
        const eng::vec3 p = o->transform().position();
        return o->name() + "@" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.z));
    }

    test::TestWorld w;
};

TEST_F(SelectorTest, ChoosesAmongObjectsThatSharePathAndFailsClearly) {
    struct Case {
        const char* selector;
        const char* expected;
    };
    const Case cases[] = {
        {"Herd/Deer", "Deer@0,30"},
        {"Herd/Deer[0]", "Deer@0,30"},
        {"Herd/Deer[1]", "Deer@0,10"},
        {"Wolf[1]", "Wolf@5,0"},
        {"Wolf[alive]", "Wolf@20,0"},
        {"Wolf[alive 1]", "failed: \"Wolf[alive 1]\" matches 1 object(s)"},
        {"Herd/Deer[2]", "failed: \"Herd/Deer[2]\" matches 2 object(s)"},
        {"[nearest DamageManager]", "Wolf@5,0"},
        {"[nearest, alive DamageManager]", "Deer@0,10"},
        {"[nearest alive DamageManager 2]", "Deer@0,30"},
        {"[#Target nearest]", "Post@1,1"},
        {"[#Target 1]", "Wolf@5,0"},
        {"[#Target DamageManager alive]", "Wolf@20,0"},
        {"Odd[1]", "Odd[1]@7,7"},
        {"Herd/Deer[1", "failed: no object at \"Herd/Deer[1\""},
        {"Nobody[0]", "failed: \"Nobody[0]\" matches 0 object(s)"},
        {"[Nonsense]", "failed: \"Nonsense\" is neither a number, alive, nearest, #tag nor a component type"},
        {"[#]", "failed: \"#\" needs a tag after it"},
        {"[1x]", "failed: \"1x\" is not a whole number"},
    };
    for (const Case& c : cases) EXPECT_EQ(pick(c.selector), c.expected) << c.selector;
}

TEST_F(SelectorTest, AliveLeavesOutTheDeadAndTheSwitchedOff) {
    EXPECT_EQ(pick("Herd/Deer[alive]"), "Deer@0,30");
    w.find("Herd/Deer").getComponent<game::DamageManager>()->Dead(0);
    EXPECT_EQ(pick("Herd/Deer[alive]"), "Deer@0,10");
    EXPECT_EQ(pick("Herd/Deer"), "Deer@0,30");  // a plain path still names the first, dead or not
    w.find("Herd").setActive(false);
    EXPECT_EQ(pick("[nearest alive DamageManager]"), "Wolf@20,0");
}

}  // namespace
