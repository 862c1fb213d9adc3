// Scene files: a bad file is refused whole with one error line naming file, object and field;
// prefabs with overrides; background loads that hold at 0.9.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/engine/SceneLoader.h"

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace enginetest;

namespace {

// One row of the refusal table: a label, the scene text and the fragment its error must hold.
// PrintTo is a friend that gtest finds by argument lookup, so a failing row is shown by its label
// and not as raw bytes of the struct.
struct BadScene {
    const char* what;
    const char* json;
    const char* expected;  // a fragment of the one error line
    friend void PrintTo(const BadScene& b, std::ostream* os) { *os << b.what; }
};

// Each row runs as a test of its own, so one failing row does not hide the others. The types are
// registered before every row because scenes name their components by string, such as "Recorder".
class SceneFileErrors : public ::testing::TestWithParam<BadScene> {
protected:
    void SetUp() override { registerTestTypes(); }
};

// A good scene is loaded first so that there is something to lose. The log is cleared after it, so
// the count of one line covers the bad load alone.
TEST_P(SceneFileErrors, RefusedWholeWithOneLine) {
    test::TestWorld w;
    ASSERT_TRUE(w.loadJson("Good", R"({"objects": [{"name": "Before"}]})"));
    w.log().clear();
    const BadScene& c = GetParam();
    EXPECT_FALSE(w.loadJson("Bad", c.json)) << c.what;
    auto lines = w.log().lines();
    // ASSERT stops here when there is no line, because the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("Bad.json"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(c.expected), std::string::npos) << c.what << ": " << lines[0].text;
    // Nothing of the bad file was made, and the scene before it is untouched.
    EXPECT_NE(w.engine().findByPath("Before"), nullptr);
    // Many rows name their object X, so finding it would mean it was made before the error was
    // noticed. The total below also covers rows with other names, such as Q or Y: only "Before"
    // may be left.
    EXPECT_EQ(w.engine().findByPath("X"), nullptr);
    EXPECT_EQ(w.engine().objects().size(), 1u);
}

// Each fragment pins how exact the report must be. In the row with "levels" the first element is
// good and the second has 1.5 for an integer, so the message must say element 1, counted from
// zero. 9999999999 is a proper integer but above the int maximum of 2147483647, so it needs
// another message than "three". In the row with "Lid/Hinge/GameObject" the path is split: the
// child path "Lid/Hinge" is reported as missing, apart from the last part, which names what to
// change there.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BadScene{"unknown type", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                 "object \"X\": unknown component type 'Nope'"},
        BadScene{"unknown field",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "colour": 1}]}]})",
                 "object \"X\": Recorder: unknown field \"colour\""},
        BadScene{"wrong value type",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "counter": "three"}]}]})",
                 "field \"counter\": expected an integer"},
        BadScene{
            "int out of range",
            R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "counter": 9999999999}]}]})",
            "field \"counter\": integer out of range"},
        BadScene{"unknown reference",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "other": "#ghost"}]}]})",
                 "field \"other\": unknown reference \"#ghost\""},
        BadScene{"reference to the wrong type",
                 R"({"objects": [{"id": "q", "name": "Q", "components": [{"type": "Quiet"}]},
                                 {"name": "X", "components": [{"type": "Recorder", "peer": "#q"}]}]})",
                 "field \"peer\""},
        BadScene{
            "bad element of a record list",
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "levels": [{"story": "a"}, {"score": 1.5}]}]}]})",
            "field \"levels\": element 1: field 'score': expected an integer"},
        BadScene{
            "unknown record field",
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "levels": [{"stroy": "a"}]}]}]})",
            "unknown field 'stroy'"},
        BadScene{"event calling a missing operation",
                 R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Recorder",
                     "onPoke": [{"target": "#x", "type": "Recorder", "method": "Explode"}]}]}]})",
                 "field \"onPoke\": listener 0: Recorder has no operation 'Explode'"},
        BadScene{"event with a wrong argument",
                 R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Recorder",
                     "onPoke": [{"target": "#x", "type": "Recorder", "method": "Add", "arg": "lots"}]}]}]})",
                 "operation 'Add' takes int"},
        BadScene{"unknown object key", R"({"objects": [{"name": "X", "colour": [1, 0, 0]}]})",
                 "object \"X\": unknown key 'colour'"},
        BadScene{"duplicate id", R"({"objects": [{"id": "a", "name": "X"}, {"id": "a", "name": "Y"}]})",
                 "the id \"a\" is used twice"},
        BadScene{"unknown prefab", R"({"objects": [{"id": "p", "name": "X", "prefab": "NoSuchThing"}]})",
                 "unknown prefab \"NoSuchThing\""},
        BadScene{"bad vector", R"({"objects": [{"name": "X", "position": [1, 2]}]})",
                 "position: expected a list of 3"},
        BadScene{"unknown top-level key", R"({"objects": [], "lights": []})", "unknown key 'lights'"},
        BadScene{
            "override of a child that is not there",
            R"({"objects": [{"prefab": "TestCrate", "id": "X", "overrides": {"Lid/Hinge/GameObject": {"active": false}}}]})",
            "object \"X\": override \"Lid/Hinge/GameObject\": no child \"Lid/Hinge\""},
        BadScene{
            "unknown field of a child object",
            R"({"objects": [{"prefab": "TestCrate", "id": "X", "overrides": {"Lid/GameObject": {"colour": 1}}}]})",
            "object \"X\": override \"Lid/GameObject\": unknown field \"colour\""},
        BadScene{
            "wrong value for a child object",
            R"({"objects": [{"prefab": "TestCrate", "id": "X", "overrides": {"Lid/GameObject": {"active": "no"}}}]})",
            "object \"X\": override \"Lid/GameObject\": \"active\" must be true or false"},
        BadScene{
            "unknown field of a child's component",
            R"({"objects": [{"prefab": "TestCrate", "id": "X", "overrides": {"Lid/Recorder": {"colour": 1}}}]})",
            "object \"X\": Recorder: unknown field \"colour\""},
        BadScene{
            "override of an object a group prefab does not place",
            R"({"objects": [{"prefab": "TestGroup", "id": "X", "overrides": {"Shelf/Crate/Recorder": {"counter": 2}}}]})",
            "object \"X\": override \"Shelf/Crate/Recorder\": no child \"Shelf/Crate\""},
        BadScene{"group prefab given a position",
                 R"({"objects": [{"prefab": "TestGroup", "id": "X", "position": [0, 1, 0]}]})",
                 "object \"X\": 'position' cannot be set on prefab \"TestGroup\""},
        BadScene{"group prefab placed twice under one id",
                 R"({"objects": [{"prefab": "TestGroup", "id": "g"}, {"prefab": "TestGroup", "id": "g"}]})",
                 "the id \"g\" is used twice"},
        BadScene{"reference to a group prefab's own id",
                 R"({"objects": [{"prefab": "TestGroup", "id": "g"},
                                 {"name": "X", "components": [{"type": "Recorder", "other": "#g"}]}]})",
                 "field \"other\": unknown reference \"#g\""},
        BadScene{"group prefab below the top level",
                 R"({"objects": [{"name": "P", "children": [{"prefab": "TestGroup", "id": "X"}]}]})",
                 "object \"X\": prefab \"TestGroup\" places several objects"}));

// For tests that write their own scenes. gtest builds a new fixture for each test, so no scene
// carries over from one test to the next.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        // The call list is reached through a function and outlives a test. Without this, wake-ups
        // from an earlier test would break the exact comparisons and counts below.
        calls().clear();
    }
    test::TestWorld w;
};

TEST_F(SceneFileTest, NotJsonIsOneLineToo) {
    // loadJson parses itself; a file on disk goes through the loader's own reader.
    auto dir = w.dataDir() / "scenes";
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader opens it. The text stops where a value is still open, so
        // the parser runs into the end of the input.
        std::ofstream(dir / "Broken.json") << "{\"objects\": [ {\"name\": ";
    }
    auto data = eng::readSceneFile("Broken", (dir / "Broken.json").string());
    // The reader hands its error back in the returned data, so this test looks there and not in
    // the log.
    EXPECT_NE(data->error.find("not valid JSON"), std::string::npos) << data->error;
}

// Two copies of one prefab, only the first with overrides, so a change that leaked into the shared
// prefab would show in CrateB. The paths given to find and get use object names, while "#c2/lid"
// uses ids: the instance's id, then the id inside the prefab.
TEST_F(SceneFileTest, PrefabPlacedWithOverridesAndScopedIds) {
    ASSERT_TRUE(w.loadJson("P", R"({"objects": [
        {"prefab": "TestCrate", "id": "c1", "name": "CrateA", "position": [1, 0, 0],
         "overrides": {"Recorder": {"label": "a"}, "Lid/Recorder": {"counter": 5}}},
        {"prefab": "TestCrate", "id": "c2", "name": "CrateB"},
        {"name": "Watcher", "components": [{"type": "Recorder", "label": "w", "other": "#c2/lid"}]}]})"));
    auto& a = w.get<Recorder>("CrateA");
    EXPECT_EQ(a.label, "a");
    EXPECT_EQ(w.get<Recorder>("CrateA/Lid").counter, 5);
    // CrateA's lid was set to 5. The 1 here is the prefab's own value, so the override stayed with
    // its instance.
    EXPECT_EQ(w.get<Recorder>("CrateB/Lid").counter, 1);
    // Each instance's internal references point into that instance.
    EXPECT_EQ(a.peer.get(), &w.get<Recorder>("CrateA/Lid"));
    EXPECT_EQ(w.get<Recorder>("CrateB").peer.get(), &w.get<Recorder>("CrateB/Lid"));
    // "other" refers to an object and "peer" to a component, so this compares with the lid itself
    // and not with its Recorder.
    EXPECT_EQ(w.get<Recorder>("Watcher").other.get(), &w.find("CrateB/Lid"));
    EXPECT_EQ(w.find("CrateA").transform().position(), eng::vec3(1, 0, 0));
}

// The override path uses the prefab's name for the child, "Lid", although the same override
// renames it to "Top". After the load the child is found only under the new name. Of the two lids
// one starts inactive, which is why a single "lid.awake" is expected at the end.
TEST_F(SceneFileTest, OverridesReachTheObjectsOfAPlacedPrefabByPath) {
    ASSERT_TRUE(w.loadJson("P", R"({"objects": [
        {"prefab": "TestCrate", "id": "c1", "name": "CrateA",
         "overrides": {"Lid/GameObject": {"active": false, "name": "Top", "tag": "Loose", "layer": 9,
                                          "position": [0, 2, 0], "scale": [2, 2, 2]}}},
        {"prefab": "TestCrate", "id": "c2", "name": "CrateB"}]})"));
    eng::GameObject& top = w.find("CrateA/Top");
    EXPECT_FALSE(top.activeSelf());
    EXPECT_EQ(top.tag(), "Loose");
    EXPECT_EQ(top.layer(), 9);
    EXPECT_EQ(top.transform().localPosition(), eng::vec3(0, 2, 0));
    EXPECT_EQ(top.transform().localScale(), eng::vec3(2, 2, 2));
    // The other instance keeps the prefab's values, and the crate's reference follows the renamed lid.
    EXPECT_TRUE(w.find("CrateB/Lid").activeSelf());
    // Compares addresses: the crate's reference must be bound to the object, since a lookup by the
    // old name would find nothing.
    EXPECT_EQ(w.get<Recorder>("CrateA").peer.get(), top.getComponent<Recorder>());
    // A switched-off child was never woken.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "lid.awake"), 1);
}

// TestGroup places Shelf, with Box below it, and Sign, with no common root. Override paths
// therefore start at one of the placed objects, as in "Shelf/Box/Recorder", and not below an
// instance root.
TEST_F(SceneFileTest, APrefabOfSeveralObjectsPlacesThemAtTheTopWithOverrides) {
    ASSERT_TRUE(w.loadJson("G", R"({"objects": [
        {"name": "Before"},
        {"prefab": "TestGroup", "id": "g1", "overrides": {"Shelf/Box/Recorder": {"counter": 7},
                                                          "Sign/GameObject": {"active": false}}},
        {"name": "After", "components": [{"type": "Recorder", "label": "after", "peer": "#g1/box:Recorder"}]}]})"));
    std::vector<std::string> roots;
    // Collects names in engine order, skipping empty slots and objects with a parent. The expected
    // list puts Shelf and Sign between Before and After, so a group takes the place of its entry
    // in the file. Box has a parent and is left out.
    for (eng::GameObject* o : w.engine().objects())
        if (o && !o->transform().parent()) roots.push_back(o->name());
    EXPECT_EQ(roots, (std::vector<std::string>{"Before", "Shelf", "Sign", "After"}));
    Recorder& box = w.get<Recorder>("Shelf/Box");
    EXPECT_EQ(box.counter, 7);
    EXPECT_FALSE(w.find("Sign").activeSelf());
    // References inside the prefab stay inside it; the scene reaches in through the instance's id.
    EXPECT_EQ(w.get<Recorder>("Sign").peer.get(), &box);
    // "#g1/box:Recorder" is read as the instance id, the id inside the prefab and, after the
    // colon, the component type.
    EXPECT_EQ(w.get<Recorder>("After").peer.get(), &box);
}

// The template is checked before anything is copied from it, because the copy adds both a findable
// Recorder and entries in the call list.
TEST_F(SceneFileTest, PrefabTemplateIsNeverLiveAndCopiesWake) {
    std::string err;
    eng::GameObject* t = w.engine().prefabTemplate("TestCrate", err);
    ASSERT_NE(t, nullptr) << err;
    EXPECT_TRUE(t->isTemplate());
    // The template holds Recorders, yet a search of the world must not find them.
    EXPECT_EQ(w.engine().findObjectOfType<Recorder>(), nullptr);
    EXPECT_TRUE(calls().empty());
    eng::GameObject* copy = w.engine().instantiate(*t, {0, 0, 0}, eng::quat(1, 0, 0, 0));
    // The order matters: the parent comes before its child, and each object is enabled right after
    // its own awake, before the next one wakes.
    EXPECT_EQ(calls(), (std::vector<std::string>{"crate.awake", "crate.onEnable", "lid.awake", "lid.onEnable"}));
    // The copy's reference must lead to the copy's own lid. One that still pointed into the
    // template would reach an object that is never live.
    EXPECT_EQ(copy->getComponent<Recorder>()->peer.get(), copy->findChild("Lid")->getComponent<Recorder>());
}

// Follows one load through its three states: running, held with the old scene still in place, and
// activated by the first frame after permission.
TEST_F(SceneFileTest, BackgroundLoadHoldsAtNineTenthsUntilAllowed) {
    ASSERT_TRUE(w.loadJson("Start", R"({"objects": [{"name": "Old"}]})"));
    auto op = w.engine().loadSceneAsync("EngineFixture");
    // Must be set before the first step, or the load could activate the scene during the five
    // frames below.
    op->allowSceneActivation = false;
    EXPECT_LT(op->progress(), 0.9f);
    w.step(5);
    EXPECT_EQ(op->progress(), 0.9f);  // exactly, so a caller may test it for equality
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(w.engine().findByPath("Old"), nullptr);
    // No frame runs between this and the next check, so the flag alone must not switch scenes. The
    // step after it does.
    op->allowSceneActivation = true;
    EXPECT_EQ(w.engine().findByPath("FixtureRoot"), nullptr);  // not in the frame it was allowed
    w.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(w.engine().findByPath("Old"), nullptr);
    EXPECT_NE(w.engine().findByPath("FixtureRoot"), nullptr);
    EXPECT_EQ(w.engine().activeScene().name, "EngineFixture");
    // The level clock starts again with the new scene and reads exactly zero after the frame that
    // activated it. The frames stepped before that do not count.
    EXPECT_EQ(eng::Time::timeSinceLevelLoad(), 0.0f);
}

// loadScene only accepts the request: the old scene is still there when it returns and the switch
// comes with the next step. Code that runs after the call in the same frame can thus still use its
// objects.
TEST_F(SceneFileTest, BlockingLoadHappensAtTheStartOfTheNextFrame) {
    ASSERT_TRUE(w.loadJson("Start", R"({"objects": [{"name": "Old"}]})"));
    ASSERT_TRUE(w.engine().loadScene("EngineFixture"));
    EXPECT_NE(w.engine().findByPath("Old"), nullptr);
    w.step();
    EXPECT_NE(w.engine().findByPath("FixtureRoot"), nullptr);
    EXPECT_EQ(w.engine().activeScene().buildIndex, w.engine().buildIndexOf("EngineFixture"));
    // An unknown name is refused by the call itself, so the false result and the error line are
    // there without a step.
    EXPECT_FALSE(w.engine().loadScene("NoSuchScene"));
    EXPECT_TRUE(w.log().containsError("scene \"NoSuchScene\" is not part of the game"));
}

}  // namespace
