/*
 * Runs event logging through two packages, Analytics and Reporter, which append JSON lines to one
 * events.jsonl, then reads that file back to judge the result. The fixture gives a test its own
 * folder and log capture, and lines() turns the file into parsed objects in written order. Tests
 * therefore log first, finish their threads, and call lines() last. Log capture covers what the
 * file cannot show: complaints about bad parameters or an unwritable folder. Threading, session
 * time-outs and shared pointers are checked through the same objects, with an injected clock where
 * time matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/Reporter.h"
#include "platform/engine/Log.h"

namespace {

using namespace analytics;
using nlohmann::json;

// The fixture picks the folder's path but does not create it, so a test that logs also exercises
// the creation of missing folders.
class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        // The process id separates test processes running at once, and the counter separates
        // fixtures inside one process. The first fixture of process 812 gets
        // hunt_analytics_812_0/analytics.
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("hunt_analytics_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)) /
                 "analytics";
    }
    ~AnalyticsTest() override {
        std::error_code ec;
        // Removing the parent takes the unique folder with it, not just its "analytics" child. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder.parent_path(), ec);
    }

    // Every line must parse on its own: a torn or merged line fails here.
    std::vector<json> lines() const {
        // A file that does not exist yields an empty vector, because the first getline fails at
        // once.
        std::vector<json> out;
        std::ifstream in(folder / "events.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off, a bad line comes back as a discarded value. It is still
            // pushed, so the size of the result equals the number of lines even when the check
            // below fails.
            json j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << line;
            out.push_back(j);
        }
        return out;
    }

    std::filesystem::path folder;
    eng::LogCapture log;
};

// The literals are spelled out because the constants' text is what ends up in the file; changing a
// constant changes the written data.
TEST_F(AnalyticsTest, StandardAdImpressionNamesAreTheServiceConstants) {
    EXPECT_EQ(kEventAdImpression, "ad_impression");
    EXPECT_EQ(kParameterAdPlatform, "ad_platform");
    EXPECT_EQ(kParameterAdFormat, "ad_format");
    EXPECT_EQ(kParameterAdSource, "ad_source");
    EXPECT_EQ(kParameterCurrency, "currency");
    EXPECT_EQ(kParameterValue, "value");
}

TEST_F(AnalyticsTest, EventsAreWrittenWithTheirParametersInOrderAndTyped) {
    Analytics a(folder);
    a.logEvent(kEventAdImpression, {{kParameterAdPlatform, "VUM"},
                                    {kParameterAdFormat, "Rewarded"},
                                    {kParameterAdSource, "Pinewood"},
                                    {kParameterCurrency, "USD"},
                                    {kParameterValue, 0.00225}});
    a.logEvent("ad_vum", {{kParameterValue, 0.00225}, {kParameterCurrency, "USD"}});
    a.logEvent("Level_Start");
    auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["package"], "analytics");
    EXPECT_EQ(got[0]["event"], "ad_impression");
    // Parameters are written as an array of name and value pairs. A JSON object in this library
    // sorts its keys, so it could not keep the caller's order, which here is not alphabetical:
    // ad_platform comes before ad_format.
    const json expected = json::parse(R"([{"name":"ad_platform","value":"VUM"},
        {"name":"ad_format","value":"Rewarded"},{"name":"ad_source","value":"Pinewood"},
        {"name":"currency","value":"USD"},{"name":"value","value":0.00225}])");
    EXPECT_EQ(got[0]["params"], expected);
    // The library compares numbers by value across integer and float storage, so the stored type
    // needs its own check.
    EXPECT_TRUE(got[0]["params"][4]["value"].is_number_float());
    EXPECT_DOUBLE_EQ(got[0]["params"][4]["value"].get<double>(), 0.00225);
    EXPECT_EQ(got[1]["event"], "ad_vum");
    EXPECT_EQ(got[1]["params"][0]["name"], "value");
    EXPECT_EQ(got[1]["params"][1]["value"], "USD");
    EXPECT_EQ(got[2]["event"], "Level_Start");
    // An Analytics event without parameters still carries an empty array, whereas Reporter leaves
    // the key out.
    EXPECT_TRUE(got[2]["params"].is_array() && got[2]["params"].empty());
    EXPECT_TRUE(got[2]["time"].is_string());
}

TEST_F(AnalyticsTest, EventsAreDroppedWhileCollectionIsOff) {
    Analytics a(folder);
    EXPECT_TRUE(a.analyticsCollectionEnabled());
    a.logEvent("first");
    a.setAnalyticsCollectionEnabled(false);
    a.logEvent("dropped");
    a.logEvent("dropped too", {{"x", 1.0}});
    // Switching collection back on does not bring back the two events logged meanwhile: they are
    // discarded, not queued.
    a.setAnalyticsCollectionEnabled(true);
    a.logEvent("last");
    auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["event"], "first");
    EXPECT_EQ(got[1]["event"], "last");

    AnalyticsConfig off;
    off.collectionEnabledByDefault = false;
    Analytics b(folder, off);
    b.logEvent("never");
    // The second package writes to the same file, so an unchanged count of 2 shows that its event
    // was dropped from the start.
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersOnAnotherThread) {
    struct Case {
        DependencyStatus configured;
        const char* name;
    };
    for (const Case& c : {Case{DependencyStatus::Available, "Available"},
                          Case{DependencyStatus::UnavailableMissing, "UnavailableMissing"},
                          Case{DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"}}) {
        AnalyticsConfig config;
        config.dependencyStatus = c.configured;
        // Collection starts off so that finding it on afterwards can be credited to the callback.
        config.collectionEnabledByDefault = false;
        Analytics a(folder, config);
        std::promise<std::pair<DependencyStatus, std::thread::id>> answered;
        a.checkAndFixDependenciesAsync([&](DependencyStatus s) {
            // What the reporter does from here: switch collection on, set the time-out, log.
            if (s == DependencyStatus::Available) {
                a.setAnalyticsCollectionEnabled(true);
                a.setSessionTimeoutDuration(std::chrono::minutes(5));
            }
            eng::Log::info("checked: " + dependencyStatusName(s));
            answered.set_value({s, std::this_thread::get_id()});
        });
        // Taking the future after the check has started loses nothing: the promise keeps a value
        // that was set earlier.
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto [status, thread] = future.get();
        // The future becomes ready while the callback may still be inside set_value. The promise
        // is declared after the package and so is destroyed before it; waiting here makes sure the
        // callback has finished with it.
        a.waitForDependencyChecks();
        EXPECT_EQ(status, c.configured);
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(dependencyStatusName(status), c.name);
        EXPECT_TRUE(log.containsInfo(std::string("checked: ") + c.name));
        // Just the Available case changes settings in the callback. The other two must keep
        // collection off and the configured time-out.
        const bool available = c.configured == DependencyStatus::Available;
        EXPECT_EQ(a.analyticsCollectionEnabled(), available);
        EXPECT_EQ(a.sessionTimeoutDuration(),
                  available ? std::chrono::milliseconds(std::chrono::minutes(5)) : config.sessionTimeout);
    }
}

TEST_F(AnalyticsTest, DestroyingThePackageWaitsForARunningCheck) {
    // Declared outside the inner block so that it outlives the package whose callback writes it.
    std::atomic<bool> ran{false};
    {
        Analytics a(folder);
        a.checkAndFixDependenciesAsync([&](DependencyStatus) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            a.logEvent("from_check");
            ran = true;
        });
    }
    // The sleep makes it likely that the destructor starts while the callback is running. It has
    // to wait, and logEvent must still work during that wait.
    EXPECT_TRUE(ran);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "from_check");
}

TEST_F(AnalyticsTest, IdleTimeOutStartsANewSession) {
    auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    AnalyticsConfig config;
    // The clock reads t by reference, so adding to t moves time for the package without any
    // sleeping.
    config.clock = [&t] { return t; };
    Analytics a(folder, config);
    a.setSessionTimeoutDuration(std::chrono::minutes(5));
    a.logEvent("a");
    t += std::chrono::minutes(4);
    a.logEvent("b");  // 4 minutes idle: same session
    t += std::chrono::minutes(5);
    a.logEvent("c");  // 5 minutes idle: a new one
    // One second short of the 300-second limit, so the session goes on. The events fall at 0:00,
    // 4:00, 9:00 and 13:59. The gaps are 4:00, 5:00 and 4:59, and a gap equal to the limit already
    // opens a new session.
    t += std::chrono::seconds(299);
    a.logEvent("d");
    auto got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0]["session"], 1);
    EXPECT_EQ(got[1]["session"], 1);
    EXPECT_EQ(got[2]["session"], 2);
    EXPECT_EQ(got[3]["session"], 2);
}

TEST_F(AnalyticsTest, ReporterKeepsParsedParametersAndKeepsBadOnesRaw) {
    Reporter r(folder);
    r.reportEvent("Level Start");
    r.reportEvent("Shop Open", R"({"name":"gun","data":3})");
    // Well-formed calls log nothing, with or without parameters.
    EXPECT_TRUE(log.lines().empty());
    struct Bad {
        const char* text;
    };
    // "[1,2]" and "42" are valid JSON but not objects, so being parseable is not enough.
    for (Bad b : {Bad{R"({"name":"gun",)"}, Bad{"[1,2]"}, Bad{"42"}, Bad{""}}) {
        log.clear();
        r.reportEvent("Bad One", b.text);
        EXPECT_EQ(log.lines().size(), 1u) << b.text;
        EXPECT_TRUE(log.containsError(
            "analytics: event \"Bad One\" has parameters that are not a JSON object; kept as raw text"))
            << b.text;
    }
    auto got = lines();
    // Two good calls and four bad ones make six lines: unusable parameters do not cost the event
    // itself. Indexes 2 to 5 follow the order of the loop above.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0]["package"], "reporter");
    EXPECT_EQ(got[0]["event"], "Level Start");  // spaces kept
    EXPECT_FALSE(got[0].contains("params"));
    EXPECT_EQ(got[1]["params"], json::parse(R"({"name":"gun","data":3})"));
    EXPECT_EQ(got[2]["params_raw"], R"({"name":"gun",)");
    EXPECT_FALSE(got[2].contains("params"));
    EXPECT_EQ(got[3]["params_raw"], "[1,2]");
    EXPECT_EQ(got[5]["params_raw"], "");
}

TEST_F(AnalyticsTest, BothPackagesShareOneFileAndLinesNeverInterleave) {
    Analytics a(folder);
    Reporter r(folder);
    EXPECT_EQ(a.eventsPath(), r.eventsPath());
    EXPECT_EQ(a.eventsPath(), folder / "events.jsonl");
    const std::string longText(5000, 'x');  // longer than a stdio buffer
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The rest is
        // captured by reference, which holds because the threads are joined before those locals
        // go.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Threads 1 and 3 use Analytics, 0 and 2 use Reporter. At 100 events a thread,
                // that gives 400 lines, 200 from each package.
                if (t % 2)
                    a.logEvent("e", {{"thread", t}, {"i", i}, {"pad", longText}});
                else
                    r.reportEvent("e",
                                  R"({"thread":)" + std::to_string(t) + R"(,"pad":")" + longText + "\"}");
            }
        });
    }
    for (auto& th : threads) th.join();
    auto got = lines();
    ASSERT_EQ(got.size(), 400u);
    int fromAnalytics = 0;
    for (auto& j : got) fromAnalytics += j["package"] == "analytics";
    EXPECT_EQ(fromAnalytics, 200);
}

TEST_F(AnalyticsTest, AnUnwritableFolderLogsOnceAndDoesNotStopTheGame) {
    std::filesystem::create_directories(folder.parent_path());
    // A plain file occupying the folder's path makes it impossible to open anything beneath it.
    // The parent has to be created first, since the stream creates no folders.
    std::ofstream(folder) << "a file where the folder should be";
    Analytics a(folder);
    Reporter r(folder);
    a.logEvent("one");
    r.reportEvent("two");
    a.logEvent("three");
    // Three events through two packages give one line, so the failure is reported neither per
    // event nor per package.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.anyContaining("analytics: cannot open " + (folder / "events.jsonl").string()));
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8IsWrittenNotThrown) {
    Analytics a(folder);
    Reporter r(folder);
    // The bytes 0xff and 0xfe cannot occur in UTF-8, and the JSON library's default output throws
    // on such text. The check below covers just the four readable letters, leaving open how the
    // bad bytes are written.
    const std::string bad = "deer\xff\xfe";
    a.logEvent(bad, {{"n", bad}});
    r.reportEvent(bad);
    auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["event"].get<std::string>().substr(0, 4), "deer");
    EXPECT_EQ(got[1]["package"], "reporter");
}

TEST_F(AnalyticsTest, SharedInstancesAreClearedWhenTheirPackageGoes) {
    {
        Analytics a(folder);
        Reporter r(folder);
        Analytics::setShared(&a);
        Reporter::setInstance(&r);
        EXPECT_EQ(Analytics::shared(), &a);
        EXPECT_EQ(Reporter::instance(), &r);
    }
    // Both packages were locals of the block above, so pointers that were not cleared would now
    // dangle.
    EXPECT_EQ(Analytics::shared(), nullptr);
    EXPECT_EQ(Reporter::instance(), nullptr);
}

}  // namespace
