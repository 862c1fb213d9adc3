// Mission trigger volumes: the player's entry with and without the pick-up cue, other tags, a
// missing sound-cue player, exact tag matching of the custom trigger, and the fixture's wiring.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedTestSupport.h"
#include "missions/CustomTrigger.h"
#include "missions/MissionTrigger.h"
#include "platform/physics/CharacterController.h"

namespace {

using game::CustomTrigger;
using game::MissionTrigger;

// A walker (a character controller tagged `tag`) 10 units in front of a trigger volume that
// carries `trigger` (a component's JSON), optionally with the sound-cue player.
std::string triggerScene(const std::string& tag, const std::string& trigger, bool soundCall = true) {
    return std::string(R"({"objects": [)") + (soundCall ? R"({"prefab": "SoundCall"},)" : "") +
           R"({"name": "Walker", "tag": ")" + tag + R"(", "position": [0, 0, -10],
             "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]},
            {"name": "Volume", "position": [0, 1, 0],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]}, )" +
           trigger + "]}]}";
}

class TriggerTest : public scripted::ScriptedTest {
protected:
    // Walks the walker into the volume (and back out when asked first), one frame for the
    // physics step to see it.
    void walkIn() {
        w.get<phys::CharacterController>("Walker").move({0, 0, 10});
        w.step(2);
    }
    void walkOut() {
        w.get<phys::CharacterController>("Walker").move({0, 0, -10});
        w.step(2);
    }
};

struct MissionCase {
    const char* label;
    const char* tag;
    bool jeep;
    bool soundCall;
    int events;
    int cues;
    int errorLines;
};

TEST_F(TriggerTest, MissionTriggerAnswersThePlayerOnly) {
    const MissionCase cases[] = {
        {"the player, on foot", "Player", false, true, 1, 1, 0},
        {"the player, vehicle section", "Player", true, true, 1, 0, 0},
        {"another tag", "Enemy", false, true, 0, 0, 0},
        {"the tag in other letters", "player", false, true, 0, 0, 0},
        {"untagged", "Untagged", true, true, 0, 0, 0},
        {"no sound-cue player: the cue step fails", "Player", false, false, 0, 0, 1},
        {"no sound-cue player, vehicle section: needs none", "Player", true, false, 1, 0, 0},
    };
    for (const MissionCase& c : cases) {
        SCOPED_TRACE(c.label);
        w.restart();
        w.log().clear();
        journal.clear();
        const std::string comp =
            std::string(R"({"type": "MissionTrigger", "jeep": )") + (c.jeep ? "true" : "false") + "}";
        ASSERT_TRUE(w.loadJson("Triggers", triggerScene(c.tag, comp, c.soundCall)));
        listen(w.get<MissionTrigger>("Volume").OnEnterTrigger, "enter");
        w.step();
        const int cuesBefore = cue("pick_up");
        walkIn();
        EXPECT_EQ(fired("enter"), c.events);
        EXPECT_EQ(cue("pick_up") - cuesBefore, c.cues);
        EXPECT_EQ(errors("no sound-cue player has started"), c.errorLines);
        EXPECT_TRUE(active("Volume")) << "the trigger never switches itself off";
    }
}

TEST_F(TriggerTest, MissionTriggerFiresOnEveryEntry) {
    ASSERT_TRUE(w.loadJson("Triggers", triggerScene("Player", R"({"type": "MissionTrigger"})")));
    listen(w.get<MissionTrigger>("Volume").OnEnterTrigger, "enter");
    w.step();
    walkIn();
    w.step(10);  // standing inside is not another entry
    EXPECT_EQ(fired("enter"), 1);
    walkOut();
    walkIn();
    EXPECT_EQ(fired("enter"), 2);
    EXPECT_EQ(cue("pick_up"), 2);
}

struct TagCase {
    const char* label;
    const char* wanted;
    const char* tag;
    bool fires;
};

TEST_F(TriggerTest, CustomTriggerMatchesItsTagExactly) {
    const TagCase cases[] = {
        {"the tag", "Crate", "Crate", true},
        {"another letter case", "Crate", "crate", false},
        {"a longer tag", "Crate", "Crates", false},
        {"the player is nothing special", "Crate", "Player", false},
        {"empty wanted tag, untagged collider", "", "Untagged", false},
        {"empty wanted tag, empty tag", "", "", false},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.label);
        w.restart();
        journal.clear();
        const std::string comp =
            std::string(R"({"type": "CustomTrigger", "TagToTrigger": ")") + c.wanted + "\"}";
        ASSERT_TRUE(w.loadJson("Triggers", triggerScene(c.tag, comp)));
        listen(w.get<CustomTrigger>("Volume").OnEnterTrigger, "enter");
        w.step();
        walkIn();
        EXPECT_EQ(fired("enter"), c.fires ? 1 : 0);
        EXPECT_EQ(cue("pick_up"), 0);
    }
}

// The scripted mission fixture: the triggers' scene-wired listeners switch on their signals.
TEST_F(TriggerTest, ScriptedMissionTriggersReachTheirListeners) {
    ASSERT_TRUE(w.load("ScriptedMission"));
    w.step();
    auto& player = w.get<phys::CharacterController>("Player");

    player.move({0, 0, 10});  // into the pick-up volume at (0, 1, -10)
    w.step(2);
    EXPECT_TRUE(active("Signals/PickedUp"));
    EXPECT_EQ(cue("pick_up"), 1);

    player.move({10, 0, 0});  // across to the vehicle section's volume: silent
    w.step(2);
    EXPECT_TRUE(active("Signals/JeepReached"));
    EXPECT_EQ(cue("pick_up"), 1);

    // The player walking into the crate's volume means nothing to it; the crate does.
    player.move({-20, 0, 0});
    w.step(2);
    EXPECT_FALSE(active("Signals/CrateIn"));
    w.find("Crate").transform().setPosition({-10, 0.5f, -10});
    w.step(2);
    EXPECT_TRUE(active("Signals/CrateIn"));
}

}  // namespace
