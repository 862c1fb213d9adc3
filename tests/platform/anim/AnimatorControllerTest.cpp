// Loading and validating controller and clip set descriptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipSet.h"
#include "platform/engine/Log.h"

namespace {

using anim::AnimatorController;
using anim::ClipSet;
using anim::ConditionTest;
using anim::kAnyState;
using anim::ParamKind;

// A valid controller; the error cases below each break one thing in a copy of it.
const char* kGood = R"({
  "type": "controller", "name": "test",
  "parameters": [
    {"name": "walk", "kind": "bool"},
    {"name": "run", "kind": "trigger"},
    {"name": "speed", "kind": "float", "default": 1.5},
    {"name": "mode", "kind": "int", "default": 3}
  ],
  "states": [
    {"name": "Idle", "clip": "idle", "length": 2, "loop": true},
    {"name": "Walk", "clip": "walk", "length": 1, "loop": true, "speed": 2},
    {"name": "Run", "clip": "run", "length": 0.5}
  ],
  "defaultState": "Walk",
  "transitions": [
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walk", "test": "false"}]},
    {"from": "*", "to": "Run", "conditions": [{"parameter": "run", "test": "set"}], "blend": 0.2},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "speed", "test": "greater", "value": 0.5},
                                                  {"parameter": "mode", "test": "equals", "value": 3}]},
    {"from": "Run", "to": "Idle", "exitTime": 1.0},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "mode", "test": "less", "value": 0}]}
  ]
})";

// Feeds the valid text through parse() and checks the stored form, which later tests rely on as
// their starting point. Transitions go in as one flat list and come out grouped by source state,
// with those from "*" kept in a group of their own.
TEST(AnimatorControllerLoad, KeepsDeclaredOrderAndGroupsTransitionsBySource) {
    auto r = AnimatorController::parse(kGood, "test.controller.json");
    ASSERT_TRUE(r) << r.error;
    const AnimatorController& c = *r.value;
    EXPECT_EQ(c.name(), "test");

    auto params = c.parameters();
    // Asserted, not just expected, because the lines below index up to position 3.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].name, "walk");
    EXPECT_EQ(params[0].kind, ParamKind::Bool);
    EXPECT_EQ(params[1].kind, ParamKind::Trigger);
    // Defaults sit in a field that fits the kind of the parameter: defaultFloat for "speed",
    // defaultInt for "mode".
    EXPECT_FLOAT_EQ(params[2].defaultFloat, 1.5f);
    EXPECT_EQ(params[3].defaultInt, 3);

    // The default state is an index into states(). "Walk" is at index 1, so a loader that ignored
    // the key and fell back to the first state would be noticed.
    EXPECT_EQ(c.states()[c.defaultState()].name, "Walk");
    EXPECT_FLOAT_EQ(c.states()[1].speed, 2.0f);
    // "Run" does not mention "loop", so this checks the default value.
    EXPECT_FALSE(c.states()[2].loop);

    ASSERT_EQ(c.anyStateTransitions().size(), 1u);
    // Target states are held as indexes, comparable with what findState returns, and not as names.
    EXPECT_EQ(c.anyStateTransitions()[0].to, c.findState("Run"));
    EXPECT_FLOAT_EQ(c.anyStateTransitions()[0].blend, 0.2f);

    // Walk's two transitions keep their file order (to Idle first, then to Run).
    auto fromWalk = c.transitionsFrom(c.findState("Walk"));
    // Walk's transitions are first and last in the text, with three others between them. Grouping
    // has to keep their relative order.
    ASSERT_EQ(fromWalk.size(), 2u);
    EXPECT_EQ(fromWalk[0].to, c.findState("Idle"));
    EXPECT_EQ(fromWalk[1].to, c.findState("Run"));
    EXPECT_EQ(fromWalk[1].from, c.findState("Walk"));

    auto fromIdle = c.transitionsFrom(c.findState("Idle"));
    ASSERT_EQ(fromIdle.size(), 1u);
    ASSERT_EQ(fromIdle[0].conditionCount, 2u);
    // Conditions of the whole controller lie in one array, and a transition holds its first index
    // and a count. The count is asserted first because a subspan reaching past the end is
    // undefined behaviour.
    auto conds = c.conditions().subspan(fromIdle[0].firstCondition, 2);
    EXPECT_EQ(conds[0].test, ConditionTest::Greater);
    EXPECT_FLOAT_EQ(conds[0].floatValue, 0.5f);
    EXPECT_EQ(conds[1].test, ConditionTest::Equals);
    // An int parameter's threshold is read from intValue, a float parameter's from floatValue. The
    // kind of the parameter decides which one counts.
    EXPECT_EQ(conds[1].intValue, 3);

    auto fromRun = c.transitionsFrom(c.findState("Run"));
    ASSERT_EQ(fromRun.size(), 1u);
    // A transition may have no conditions when it has an exit time; with neither, the file is
    // rejected, as a case below shows.
    EXPECT_TRUE(fromRun[0].hasExitTime);
    EXPECT_EQ(fromRun[0].conditionCount, 0u);
    // The total includes the any-state group: one from "*", two from Walk, one from Idle and one
    // from Run make 5.
    EXPECT_EQ(c.transitionCount(), 5u);
    // Transitions from "*" are reached through anyStateTransitions(). Asking for them here, or for
    // an index past the last state, gives an empty range and no out-of-bounds read.
    EXPECT_TRUE(c.transitionsFrom(kAnyState).empty());
    EXPECT_TRUE(c.transitionsFrom(99).empty());
}

// One broken description and the complaint it must raise. Controllers and clip sets share this
// form, and the label names the case when a check fails.
struct BadCase {
    const char* label;
    std::string json;
    std::string expected;  // the exact error after "source: "
};

// Makes a broken copy by replacing the first match and leaves later ones alone, so the search text
// must be long enough to hit the intended place. The text is taken by value, which keeps the
// original intact for the next case.
std::string edit(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    // If the searched text is gone, the copy would be the unchanged valid file. This failure
    // points at the stale case instead of leaving a puzzling result from the parser.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Checks the wording exactly, so a changed message in the loader needs the same change here. An
// error has the form source, place, fault, where the place is a path through the JSON.
TEST(AnimatorControllerLoad, RejectsABadFileWithOneLineNamingThePlaceAndTheFault) {
    const std::string g = kGood;
    // Most cases change one thing in the valid text; a few are written out whole. Positions in the
    // expected text count from 0: setting "length" from 0.5 to 0 hits the third state, Run, and so
    // is reported at states[2].length. A case with two faults would make the result depend on the
    // order of the loader's checks.
    const BadCase cases[] = {
        {"malformed", edit(g, "\"states\": [", "\"states\" ["), "not valid JSON: "},
        // The library throws a range error, not a parse error, for a number past a double.
        {"number out of range", edit(g, "\"length\": 0.5", "\"length\": 1e400"),
         "not valid JSON: number overflow parsing '1e400'"},
        {"nested too deeply", R"({"type": "controller", "states": )" + std::string(5000, '[') + std::string(5000, ']') + "}",
         "nested more than 64 levels deep"},
        {"not a controller", edit(g, "\"type\": \"controller\"", "\"type\": \"clips\""),
         "type: must be \"controller\", found \"clips\""},
        {"unknown top key", edit(g, "\"name\": \"test\"", "\"nmae\": \"test\""), "nmae: unknown key"},
        {"unknown kind", edit(g, "\"kind\": \"trigger\"", "\"kind\": \"trig\""),
         "parameters[1].kind: must be \"bool\", \"trigger\", \"float\" or \"int\", found \"trig\""},
        {"duplicate parameter",
         edit(g, "{\"name\": \"run\", \"kind\": \"trigger\"}", "{\"name\": \"walk\", \"kind\": \"trigger\"}"),
         "parameters[1].name: parameter \"walk\" is declared twice"},
        {"int default not whole", edit(g, "\"default\": 3", "\"default\": 3.5"),
         "parameters[3].default: must be a whole number"},
        {"bool default not bool",
         edit(g, "{\"name\": \"walk\", \"kind\": \"bool\"}",
              "{\"name\": \"walk\", \"kind\": \"bool\", \"default\": 1}"),
         "parameters[0].default: must be true or false"},
        {"zero length", edit(g, "\"length\": 0.5", "\"length\": 0"),
         "states[2].length: must be greater than 0 seconds"},
        {"length missing", edit(g, ", \"length\": 0.5", ""), "states[2].length: is missing"},
        {"negative speed", edit(g, "\"speed\": 2", "\"speed\": -1"),
         "states[1].speed: must be greater than 0"},
        {"typo in state key", edit(g, "\"loop\": true, \"speed\"", "\"looping\": true, \"speed\""),
         "states[1].looping: unknown key"},
        {"duplicate state", edit(g, "{\"name\": \"Run\"", "{\"name\": \"Idle\""),
         "states[2].name: state \"Idle\" is declared twice"},
        {"reserved state name", edit(g, "{\"name\": \"Run\"", "{\"name\": \"*\""),
         "states[2].name: \"*\" is reserved for \"any state\""},
        {"no states", R"({"type": "controller", "states": [], "defaultState": "Idle"})",
         "states: must declare at least one state"},
        {"unknown default state", edit(g, "\"defaultState\": \"Walk\"", "\"defaultState\": \"Swim\""),
         "defaultState: \"Swim\" is not a declared state"},
        {"unknown target", edit(g, "\"to\": \"Idle\", \"exitTime\"", "\"to\": \"Sleep\", \"exitTime\""),
         "transitions[3].to: \"Sleep\" is not a declared state"},
        {"unknown source", edit(g, "{\"from\": \"Idle\"", "{\"from\": \"idle\""),
         "transitions[2].from: \"idle\" is not a declared state"},
        {"unknown parameter", edit(g, "{\"parameter\": \"run\"", "{\"parameter\": \"runn\""),
         "transitions[1].conditions[0].parameter: \"runn\" is not a declared parameter"},
        {"test of the wrong kind",
         edit(g, "{\"parameter\": \"walk\", \"test\": \"false\"}",
              "{\"parameter\": \"walk\", \"test\": \"set\"}"),
         "transitions[0].conditions[0].test: \"set\" does not apply to bool parameter \"walk\""},
        {"equals on a float", edit(g, "\"speed\", \"test\": \"greater\"", "\"speed\", \"test\": \"equals\""),
         "transitions[2].conditions[0].test: \"equals\" does not apply to float parameter \"speed\""},
        {"unknown test", edit(g, "\"test\": \"less\"", "\"test\": \"below\""),
         "transitions[4].conditions[0].test: unknown test \"below\" (true, false, set, greater, less, "
         "equals, "
         "notEquals)"},
        {"threshold missing", edit(g, ", \"value\": 0.5", ""),
         "transitions[2].conditions[0].value: is missing"},
        {"int threshold not whole", edit(g, "\"value\": 3}", "\"value\": 3.25}"),
         "transitions[2].conditions[1].value: must be a whole number"},
        {"value on a trigger", edit(g, "\"test\": \"set\"}", "\"test\": \"set\", \"value\": 1}"),
         "transitions[1].conditions[0].value: has no meaning for a trigger test"},
        {"never-ready transition", edit(g, "\"exitTime\": 1.0", "\"blend\": 0.1"),
         "transitions[3]: needs at least one condition or an exitTime"},
        {"unconditional any-state",
         edit(g, "{\"from\": \"Run\", \"to\": \"Idle\"", "{\"from\": \"*\", \"to\": \"Idle\""),
         "transitions[3]: a transition from \"*\" needs at least one condition"},
        {"negative blend", edit(g, "\"blend\": 0.2", "\"blend\": -0.2"),
         "transitions[1].blend: must not be negative"},
        {"zero exit time", edit(g, "\"exitTime\": 1.0", "\"exitTime\": 0"),
         "transitions[3].exitTime: must be greater than 0"},
        {"toSelf off any-state",
         edit(g, "{\"from\": \"Run\", \"to\": \"Idle\", \"exitTime\": 1.0}",
              "{\"from\": \"Run\", \"to\": \"Idle\", \"exitTime\": 1.0, \"toSelf\": true}"),
         "transitions[3].toSelf: applies only to transitions from \"*\""},
        {"huge number", edit(g, "\"length\": 2", "\"length\": 1e300"), "states[0].length: is out of range"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = AnimatorController::parse(c.json, "deer.controller.json");
        EXPECT_FALSE(r);
        // An error has to fit on one log line, so a message passed on from the JSON library must
        // not bring a line break along.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        const std::string prefix = "deer.controller.json: ";
        // rfind with position 0 tests for a prefix. Being an assertion, it ends the whole test
        // when the source name is missing, while the other checks let the remaining cases run.
        ASSERT_EQ(r.error.rfind(prefix, 0), 0u) << r.error;
        if (std::string(c.label) == "malformed")
            EXPECT_EQ(r.error.rfind(prefix + c.expected, 0), 0u) << r.error;  // then the parser's position
        else
            EXPECT_EQ(r.error, prefix + c.expected);
    }
}

// Keeps a text on disk for as long as the object lives, for tests of load(), which takes a path
// where parse() takes the text itself.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        // The object's own address goes into the name, so two of these alive at the same time in
        // one process, as in the test below, cannot share a file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("anim_test_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json"))
                    .string();
        // The stream is a temporary, closed at the end of this statement. The text is therefore
        // completely written before path() can be handed to a loader.
        std::ofstream(path_) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    // The reference is valid just as long as this object, and so is the file it names.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Compares load() with parse(): load() writes its failure to the log, parse() merely returns it. A
// caller that logged a load() error again would report the same fault twice.
TEST(AnimatorControllerLoad, LoadingABadFileLogsExactlyOneErrorLine) {
    TempFile bad(edit(kGood, "\"defaultState\": \"Walk\"", "\"defaultState\": \"Swim\""));
    eng::LogCapture log;
    auto r = AnimatorController::load(bad.path());
    EXPECT_FALSE(r);
    // The count is what rules out a second report of the same fault; the text check after it would
    // pass with extra lines present.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsError(bad.path() + ": defaultState: \"Swim\" is not a declared state"));

    log.clear();
    // The suffix gives a path at which nothing was written, so the failure comes from opening the
    // file and not from its contents.
    auto missing = AnimatorController::load(bad.path() + ".absent");
    EXPECT_FALSE(missing);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsError(bad.path() + ".absent: cannot open file"));

    // Clearing before the next step keeps the earlier error from being counted against the good
    // file.
    log.clear();
    TempFile good(kGood);
    EXPECT_TRUE(AnimatorController::load(good.path()));
    EXPECT_TRUE(log.lines().empty());

    // parse() leaves the logging to its caller, which names its own context.
    log.clear();
    EXPECT_FALSE(AnimatorController::parse("{", "x"));
    EXPECT_TRUE(log.lines().empty());
}

// A folder holding kGood as "base.controller.json" and the variants each case writes.
class VariantFolder {
public:
    VariantFolder() {
        dir_ = std::filesystem::temp_directory_path() /
               ("anim_variants_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        // The folder has to exist before the first write, because an output stream creates files
        // but no folders and would fail silently.
        std::filesystem::create_directories(dir_);
        write("base", kGood);
    }
    // Deletes the base and the variants together, so write() needs to keep no list of what it
    // made.
    ~VariantFolder() { std::filesystem::remove_all(dir_); }
    // Returns the full path, ready for load(). A name used before is overwritten, since opening
    // the stream empties the file. The suffix added here is the one by which a variant finds its
    // base, so "basedOn": "base" leads to base.controller.json.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string p = (dir_ / (name + ".controller.json")).string();
        std::ofstream(p) << text;
        return p;
    }

private:
    std::filesystem::path dir_;
};

// A variant names a base in its own folder and lists changes per state. The graph comes from the
// base: the fox file below has no transitions, parameters or default state of its own.
TEST(AnimatorControllerLoad, AVariantTakesItsBasesGraphAndChangesOnlyClipsLengthsAndSpeeds) {
    VariantFolder folder;
    // In a variant, "states" is an object keyed by state name, while a full controller has an
    // array. The order of the keys carries no meaning: Run is listed before Walk here, yet the
    // result keeps the base's order.
    auto r = AnimatorController::load(
        folder.write("fox", R"({"type": "controller", "name": "fox", "basedOn": "base",
        "states": {"Run": {"clip": "fox_run", "length": 0.25}, "Walk": {"speed": 3}}})"));
    ASSERT_TRUE(r) << r.error;
    // The same text parsed directly serves as the reference, so the comparisons below need no
    // counts that would go stale when kGood changes.
    auto base = AnimatorController::parse(kGood, "base");
    ASSERT_TRUE(base);
    const AnimatorController& fox = *r.value;
    EXPECT_EQ(fox.name(), "fox");
    EXPECT_EQ(fox.transitionCount(), base.value->transitionCount());
    EXPECT_EQ(fox.defaultState(), base.value->defaultState());
    EXPECT_EQ(fox.anyStateTransitions().size(), base.value->anyStateTransitions().size());
    ASSERT_EQ(fox.states().size(), 3u);
    EXPECT_EQ(fox.states()[0].clip, "idle");  // untouched
    EXPECT_FLOAT_EQ(fox.states()[0].length, 2.0f);
    // Changes are merged key by key. Walk gives just a speed, so its clip stays "walk" while the
    // speed goes from 2 to 3.
    EXPECT_EQ(fox.states()[1].clip, "walk");
    EXPECT_FLOAT_EQ(fox.states()[1].speed, 3.0f);
    EXPECT_EQ(fox.states()[2].clip, "fox_run");
    // Run replaces both clip and length, with 0.5 becoming 0.25, and still takes its missing loop
    // flag from the base.
    EXPECT_FLOAT_EQ(fox.states()[2].length, 0.25f);
    EXPECT_FALSE(fox.states()[2].loop);

    struct Case {
        const char* text;
        std::string expected;  // after "<file>: "
    };
    // Left open after "basedOn": on purpose. A case supplies the value and the closing brace, so
    // the last one becomes {"type": "controller", "basedOn": "fox"}.
    const std::string head = R"({"type": "controller", "basedOn": )";
    // The last case depends on the fox file written at the top of this test: a variant may not
    // build on another variant. A base is given by name and not by path, which is why "../base" is
    // refused. Keys that are valid in a full controller, such as "loop" or "transitions", count as
    // unknown here.
    const Case cases[] = {
        {R"("base", "states": {"Swim": {"clip": "x"}}})", "states.Swim: \"Swim\" is not a state of \"base\""},
        {R"("base", "states": {"Run": {"loop": true}}})", "states.Run.loop: unknown key"},
        {R"("base", "states": {"Run": {"length": 0}}})", "states.Run.length: must be greater than 0 seconds"},
        {R"("base", "states": [1]})", "states: must be an object of state name -> changes"},
        {R"("base", "transitions": []})", "transitions: unknown key"},
        {R"("../base"})", "basedOn: \"../base\" is not the name of a controller in this folder"},
        {R"("fox"})", "basedOn: \"fox\" is itself based on another controller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file name serves each case, so the previous text is replaced and the folder
        // holds one bad variant at a time.
        const std::string path = folder.write("bad", head + c.text);
        // A new capture per case makes the count below apply to this one load. Although two files
        // may be involved, a failure is still one line.
        eng::LogCapture log;
        auto bad = AnimatorController::load(path);
        EXPECT_FALSE(bad);
        EXPECT_EQ(bad.error, path + ": " + c.expected);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    const std::string missing = folder.write("orphan", head + R"("nobody"})");
    auto orphan = AnimatorController::load(missing);
    EXPECT_FALSE(orphan);
    // The message nests two places: the "basedOn" key of the variant and the path of the base that
    // could not be opened. Searching for the parts avoids spelling out the temporary folder
    // between them.
    EXPECT_NE(orphan.error.find("basedOn: "), std::string::npos) << orphan.error;
    EXPECT_NE(orphan.error.find("nobody.controller.json: cannot open file"), std::string::npos)
        << orphan.error;
}

// Covers the clip set format in the same way as controllers, first the accepted text and then
// single faults in copies of it. The last part builds sets directly with make().
TEST(ClipSetLoad, ReadsClipsAndRejectsBadOnes) {
    const std::string g =
        R"({"type": "clips", "name": "knife", "defaultClip": "ready", "playAutomatically": true,
      "clips": [{"name": "ready", "length": 0.5}, {"name": "spin", "length": 1, "wrap": "loop"},
                {"name": "hold", "length": 0.25, "wrap": "clampForever"}]})";
    auto r = ClipSet::parse(g, "knife.clips.json");
    ASSERT_TRUE(r) << r.error;
    // Asserted because the three clips are indexed right below.
    ASSERT_EQ(r.value->clips().size(), 3u);
    EXPECT_EQ(r.value->clips()[0].wrap, anim::WrapMode::Once);  // once unless stated
    EXPECT_EQ(r.value->clips()[1].wrap, anim::WrapMode::Loop);
    EXPECT_EQ(r.value->clips()[2].wrap, anim::WrapMode::ClampForever);
    // The default clip is stored as an index into clips(), and "ready" is the first of them, hence
    // 0.
    EXPECT_EQ(r.value->defaultClip(), 0);
    EXPECT_TRUE(r.value->playAutomatically());

    // The commas in some search texts matter. "clips" followed by a comma matches the value of
    // "type" and not the "clips" key, which is followed by a colon. The auto-play case removes the
    // default clip but leaves playAutomatically on, because it is the combination that is refused.
    const BadCase cases[] = {
        {"wrong type", edit(g, "\"clips\",", "\"controller\","),
         "type: must be \"clips\", found \"controller\""},
        {"unknown wrap", edit(g, "\"loop\"", "\"pingPong\""),
         "clips[1].wrap: must be \"once\", \"loop\" or \"clampForever\", found \"pingPong\""},
        {"unknown default", edit(g, "\"defaultClip\": \"ready\"", "\"defaultClip\": \"stab\""),
         "defaultClip: \"stab\" is not a declared clip"},
        {"auto-play without default", edit(g, "\"defaultClip\": \"ready\", ", ""),
         "playAutomatically: needs a defaultClip to play"},
        {"negative length", edit(g, "\"length\": 1,", "\"length\": -1,"),
         "clips[1].length: must be greater than 0 seconds"},
        {"duplicate clip", edit(g, "\"name\": \"spin\"", "\"name\": \"ready\""),
         "clips[1].name: clip \"ready\" is declared twice"},
        {"empty name", edit(g, "\"name\": \"hold\"", "\"name\": \"\""), "clips[2].name: must not be empty"},
        {"no clips", R"({"type": "clips", "clips": []})", "clips: must declare at least one clip"},
        {"typo", edit(g, "\"wrap\": \"loop\"", "\"warp\": \"loop\""), "clips[1].warp: unknown key"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto bad = ClipSet::parse(c.json, "knife.clips.json");
        EXPECT_FALSE(bad);
        // The whole message is compared in each case, including the source name given to parse().
        EXPECT_EQ(bad.error, "knife.clips.json: " + c.expected);
    }

    // Sets built in code follow the same rules.
    EXPECT_TRUE(ClipSet::make({{"a", 1.0f, anim::WrapMode::Once}}, "a"));
    // Without a source name the error begins with "clip set". Positions are reported as for a
    // file, so the second "a" is clips[1], though no JSON was read.
    EXPECT_EQ(ClipSet::make({{"a", 1.0f, anim::WrapMode::Once}, {"a", 2.0f, anim::WrapMode::Loop}}).error,
              "clip set: clips[1].name: clip \"a\" is declared twice");
    // Zero is refused as well as negative lengths: a clip has to last longer than 0 seconds.
    EXPECT_EQ(ClipSet::make({{"a", 0.0f, anim::WrapMode::Once}}).error,
              "clip set: clips[0].length: must be greater than 0 seconds");
    // The fourth argument replaces "clip set" at the start of the message. Auto-play is off here,
    // so the unknown default clip is an error in its own right.
    EXPECT_EQ(ClipSet::make({{"a", 1.0f, anim::WrapMode::Once}}, "b", false, "knife").error,
              "knife: defaultClip: \"b\" is not a declared clip");
}

}  // namespace
