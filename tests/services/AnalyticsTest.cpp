// The analytics reporter: start-up after the dependency check, and named game events reported
// to both packages.
#include <gtest/gtest.h>

#include <chrono>

#include "ServicesTestSupport.h"
#include "services/AnalyticsController.h"

using game::AnalyticsController;
using game::SendDataPare;

namespace {

// Fixture for the reporter. reporter() puts the component into the world, firstFrame() runs the
// dependency check to its end, and the tests then read the outcome from the log, the package's
// settings or the recorded events. The tests that send events call firstFrame() first.
class AnalyticsTest : public servicestest::ServicesTest {
protected:
    // Loads the scene only while no reporter exists, so a second call within a test returns the
    // same component instead of adding another.
    AnalyticsController& reporter() {
        if (!AnalyticsController::singleton) {
            EXPECT_TRUE(w.loadJson(
                "MainMenu",
                R"({"objects": [{"name": "Services", "components": [{"type": "AnalyticsController"}]}]})"));
        }
        return *AnalyticsController::singleton.get();
    }
    analytics::Analytics& package() { return analytics::AnalyticsSystem::get().analytics(); }
    // The first frame starts the check; its continuation runs on another thread.
    void firstFrame() {
        // The reporter has to be in the world before the step, because it is the one that starts
        // the check in that frame.
        reporter();
        w.step();
        package().waitForDependencyChecks();
    }
};

TEST_F(AnalyticsTest, AvailableDependenciesEnableCollectionWithAFiveMinuteTimeOut) {
    reporter();
    package().setAnalyticsCollectionEnabled(false);
    firstFrame();
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "Analytics initialized successfully: Available"));
    // Collection was switched off before the frame, so true here was set by the successful check
    // and is not left over from a default.
    EXPECT_TRUE(package().analyticsCollectionEnabled());
    EXPECT_EQ(package().sessionTimeoutDuration(), std::chrono::minutes(5));
    EXPECT_EQ(package().eventsPath(), w.dataDir() / "analytics" / "events.jsonl");
}

TEST_F(AnalyticsTest, UnavailableDependenciesOnlyLogTheFailureAtInformationLevel) {
    // Set ahead of the first frame, since the check started there reports this status.
    w.engine().config().set("analytics.dependencyStatus", "UnavailableMissing");
    reporter();
    package().setAnalyticsCollectionEnabled(false);
    // Read before the check and compared after it, which shows that a failure leaves the value
    // alone without fixing what the default is.
    const auto timeout = package().sessionTimeoutDuration();
    firstFrame();
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "Analytics initialization failed: UnavailableMissing"));
    EXPECT_FALSE(package().analyticsCollectionEnabled());
    EXPECT_EQ(package().sessionTimeoutDuration(), timeout);
}

TEST_F(AnalyticsTest, EventNamesLoseTheirSpacesForTheFirstPackageOnly) {
    firstFrame();
    struct Case {
        const char* text;
        const char* analyticsName;
    };
    // Each space is replaced on its own: the two in "a  b" give two underscores. A tab is kept,
    // and an empty name is still reported as an empty name.
    const Case cases[] = {{"Level Start", "Level_Start"},
                          {"a  b", "a__b"},
                          {"tab\there", "tab\there"},
                          {"Plain", "Plain"},
                          {"", ""}};
    for (const Case& c : cases) reporter().SendEvent(c.text);
    auto lines = events();
    // Five names give ten lines. The assertion stops the test before the loop would index past a
    // shorter list.
    ASSERT_EQ(lines.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(lines[2 * i]["package"], "analytics");
        EXPECT_EQ(lines[2 * i]["event"], cases[i].analyticsName);
        EXPECT_TRUE(lines[2 * i]["params"].empty());
        EXPECT_EQ(lines[2 * i + 1]["package"], "reporter");
        EXPECT_EQ(lines[2 * i + 1]["event"], cases[i].text);
    }
}

TEST_F(AnalyticsTest, APairGoesAsTextToOneAndAsJsonToTheOther) {
    firstFrame();
    struct Case {
        SendDataPare pare;
        const char* text;
        nlohmann::json data;
    };
    // The rows differ in the type of the value. An empty PareData becomes empty text on one side
    // and a JSON null on the other, and "AK 47" keeps its space because only event names are
    // rewritten.
    const Case cases[] = {
        {SendDataPare("level", 3), "3", 3},
        {SendDataPare("ratio", 2.5), "2.5", 2.5},
        {SendDataPare("gun", "AK 47"), "AK 47", "AK 47"},
        {SendDataPare("won", true), "true", true},
        {SendDataPare("none", game::PareData()), "", nullptr},
    };
    for (const Case& c : cases) reporter().SendEvent("Level End", c.pare);
    auto lines = events();
    ASSERT_EQ(lines.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pare.name);
        const auto& a = lines[2 * i];
        EXPECT_EQ(a["event"], "Level_End");
        ASSERT_EQ(a["params"].size(), 1u);
        EXPECT_EQ(a["params"][0]["name"], cases[i].pare.name);
        EXPECT_EQ(a["params"][0]["value"], cases[i].text);  // always the text form
        const auto& r = lines[2 * i + 1];
        EXPECT_EQ(r["event"], "Level End");
        // The JSON side keeps the type, so the number 3 is expected here where the first package
        // got the string "3".
        EXPECT_EQ(r["params"], (nlohmann::json{{"name", cases[i].pare.name}, {"data", cases[i].data}}));
    }
}

}  // namespace
