/*
 * Runs the ad layer from inventory file to delivered event on hand-fed time. The fixture writes an
 * inventory, builds a Mediation, sets consent and age, initialises the manager and then subscribes
 * recorders to its events. From there tick() moves loads, retries, full-screen ads and banners and
 * delivers queued events, so each test alternates ticks with calls and compares the recorded
 * lists. Steps such as 0.125, 0.25 and 0.5 s are exact in binary, which lets a test stand right on
 * the moment a load ends or an ad closes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "platform/ads/Mediation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {

using namespace ads;

// std::to_string writes six decimals, so 2.5 becomes 2.500000, which is still valid JSON. The two
// strings go in unescaped and must not contain quotes.
std::string networkJson(const std::string& name, double cpm, const std::string& accuracy, double fill,
                        double length) {
    return R"({"name":")" + name + R"(","cpm":)" + std::to_string(cpm) + R"(,"priceAccuracy":")" + accuracy +
           R"(","fillRate":)" + std::to_string(fill) + R"(,"adLength":)" + std::to_string(length) + "}";
}

// The comma goes in front of every entry but the first. An empty list gives "networks":[], which
// the loader refuses.
std::string inventoryJson(const std::vector<std::string>& networks) {
    std::string text = R"({"networks":[)";
    for (size_t i = 0; i < networks.size(); ++i) text += (i ? "," : "") + networks[i];
    return text + "]}";
}

// One network that always fills, with 10-second ads.
const std::string kAlwaysFills = inventoryJson({networkJson("Pinewood", 2.5, "Bid", 1.0, 10.0)});

// Defaults describe a consenting adult with main-thread delivery, so a test names only what it
// changes. Designated initialisers must follow the order of these members: consent before age, for
// example.
struct StartOptions {
    std::string inventory = kAlwaysFills;
    bool mainThread = true;
    ConsentStatus consent = ConsentStatus::Accepted;
    // An empty optional makes start() skip the age altogether, which is not the same as an age of
    // 0.
    std::optional<int> age = 20;
    ManagerTimings timings = quietTimings();
    uint64_t seed = 1;

    // Changes the banner interval alone and keeps the other default timings. The tests depend on
    // those defaults: a load takes 0.5 s, and an interstitial can be closed once 3 s have passed.
    static ManagerTimings quietTimings() {
        ManagerTimings t;
        t.bannerIntervalSeconds = 0.0;  // no banner impressions unless a test asks for them
        return t;
    }
};

class MediationTest : public ::testing::Test {
protected:
    // May be called again within one test: it overwrites the inventory file and replaces the
    // mediation and the manager. The events, metas, banner views and log carry over, so a test
    // that compares them across starts has to clear them itself.
    void start(const StartOptions& o = {}) {
        MediationConfig config;
        config.inventoryPath = dir.write("inventory.json", o.inventory);
        config.seed = o.seed;
        config.timings = o.timings;
        mediation = std::make_unique<Mediation>(config);
        // Consent and age have to be set before initialize(), because the manager settles its
        // serving mode there and later changes of consent do not alter it.
        mediation->settings().setUserConsent(o.consent);
        if (o.age) mediation->targetingOptions().setUserAge(*o.age);
        mediation->settings().setInvokeEventsOnMainThread(o.mainThread);
        manager = mediation->getManagerBuilder().initialize();
        // In a helper, ASSERT leaves only this function. It keeps record() from using a null
        // manager, but the calling test carries on.
        ASSERT_TRUE(manager);
        record();
    }

    // Subscribes the way the ad service does, so orders seen here are the game's.
    void record() {
        manager->onInterstitialClosed.subscribe([this] { events.push_back("interstitialClosed"); });
        manager->onRewardedCompleted.subscribe([this] { events.push_back("rewardedCompleted"); });
        manager->onRewardedClosed.subscribe([this] { events.push_back("rewardedClosed"); });
        // Only impressions and openings carry metadata. Closings and completions add to events
        // alone, so the indexes of events and metas do not line up.
        manager->getAdView(AdSize::Banner).onImpression.subscribe([this](AdView& view, const AdMetaData& m) {
            bannerViews.push_back(&view);
            metas.push_back(m);
            events.push_back("bannerImpression");
        });
        manager->onInterstitialOpening.subscribe([this](const AdMetaData& m) {
            metas.push_back(m);
            events.push_back("interstitialOpening");
        });
        manager->onRewardedOpening.subscribe([this](const AdMetaData& m) {
            metas.push_back(m);
            events.push_back("rewardedOpening");
        });
        // A second subscriber to an event already hooked above. One completion therefore adds two
        // names, and their order shows that subscribers run in the order they subscribed.
        manager->onRewardedCompleted.subscribe([this] { events.push_back("rewardSuccessful"); });
    }

    using Events = std::vector<std::string>;

    // Members are destroyed in reverse order, so the folder and the log capture outlive the
    // mediation and the manager declared after them.
    adstest::TempDir dir;
    eng::LogCapture log;
    std::unique_ptr<Mediation> mediation;
    std::shared_ptr<MediationManager> manager;
    Events events;
    std::vector<AdMetaData> metas;
    std::vector<AdView*> bannerViews;
};

TEST_F(MediationTest, NotReadyBeforeLoadAndAfterAShowUntilReloaded) {
    start();
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    EXPECT_FALSE(manager->isAdReady(AdType::Rewarded));
    mediation->tick(0.25);
    mediation->tick(0.125);
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    mediation->tick(0.125);  // 0.5 s: both loads finish
    EXPECT_TRUE(manager->isAdReady(AdType::Interstitial));
    EXPECT_TRUE(manager->isAdReady(AdType::Rewarded));
    for (AdType t : {AdType::Banner, AdType::Native, AdType::None}) EXPECT_FALSE(manager->isAdReady(t));

    // Showing uses up the loaded ad, and the next load starts only when this one closes. The slot
    // is therefore empty for the 10 s of the ad plus 0.5 s of loading.
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    EXPECT_TRUE(manager->isAdReady(AdType::Rewarded));  // the other type is untouched
    mediation->tick(9.5);
    EXPECT_TRUE(mediation->fullScreenAd().showing);
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));  // no reload while it is on screen
    mediation->tick(0.5);                                    // closes at 10 s
    EXPECT_FALSE(mediation->fullScreenAd().showing);
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    mediation->tick(0.25);
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    mediation->tick(0.25);
    EXPECT_TRUE(manager->isAdReady(AdType::Interstitial));
}

TEST_F(MediationTest, OnTheMainThreadEventsArriveOnlyInsideTick) {
    start();
    mediation->tick(0.5);
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager->queuedEventCount(), 1);
    // A tick of zero seconds moves no ad but still empties the queue, which separates delivery
    // from the passing of time.
    mediation->tick(0.0);
    EXPECT_EQ(events, Events{"interstitialOpening"});
    ASSERT_EQ(metas.size(), 1u);
    EXPECT_EQ(metas[0].type, AdType::Interstitial);
    EXPECT_EQ(metas[0].network, AdNetwork::Pinewood);
    EXPECT_EQ(metas[0].priceAccuracy, PriceAccuracy::Bid);
    EXPECT_DOUBLE_EQ(metas[0].cpm, 2.5);

    // Closing queues too; it waits for the next tick.
    mediation->tick(3.0);
    // The 3 s ticked just before make the close control available. Without them the call would be
    // refused and the test would stop here.
    ASSERT_TRUE(mediation->closeFullScreenAd());
    EXPECT_EQ(events, Events{"interstitialOpening"});
    mediation->tick(0.0);
    EXPECT_EQ(events, (Events{"interstitialOpening", "interstitialClosed"}));
    EXPECT_EQ(manager->queuedEventCount(), 0);
}

TEST_F(MediationTest, WithoutMainThreadDeliveryEventsRaiseInsideTheCall) {
    start({.mainThread = false});
    mediation->tick(0.5);
    // True only while showAd() is running. The handler copies it, which tells an event raised
    // inside the call from one delivered afterwards.
    bool insideShow = false;
    bool openedInsideShow = false;
    manager->onRewardedOpening.subscribe([&](const AdMetaData&) { openedInsideShow = insideShow; });
    insideShow = true;
    ASSERT_TRUE(manager->showAd(AdType::Rewarded));
    insideShow = false;
    EXPECT_TRUE(openedInsideShow);
    EXPECT_EQ(events, Events{"rewardedOpening"});
    EXPECT_EQ(manager->queuedEventCount(), 0);
}

TEST_F(MediationTest, RewardedCompletesThenClosesAndEverySubscriberRunsInOrder) {
    start();
    mediation->tick(0.5);
    ASSERT_TRUE(manager->showAd(AdType::Rewarded));
    mediation->tick(9.75);
    EXPECT_EQ(events, Events{"rewardedOpening"});
    // Completes the 10 s. The tick that ends an ad also delivers the events it caused, unlike
    // closeFullScreenAd() called between ticks, whose event waits for the next one.
    mediation->tick(0.25);
    // Completion's two subscribers (the hook first, then the reward), and only then closed.
    EXPECT_EQ(events, (Events{"rewardedOpening", "rewardedCompleted", "rewardSuccessful", "rewardedClosed"}));
    ASSERT_EQ(metas.size(), 1u);
    EXPECT_EQ(metas[0].type, AdType::Rewarded);
}

TEST_F(MediationTest, ClosingARewardedAdEarlyGivesNoCompletion) {
    start();
    mediation->tick(0.5);
    ASSERT_TRUE(manager->showAd(AdType::Rewarded));
    EXPECT_TRUE(mediation->fullScreenAd().closeOffered);  // a rewarded ad may be left at once
    mediation->tick(4.0);
    ASSERT_TRUE(mediation->closeFullScreenAd());
    EXPECT_FALSE(mediation->fullScreenAd().showing);
    // Goes far past the ad's 10 s, so a completion still pending after the early close would show
    // up in the list.
    mediation->tick(30.0);
    EXPECT_EQ(events, (Events{"rewardedOpening", "rewardedClosed"}));
    EXPECT_FALSE(mediation->closeFullScreenAd());  // nothing left to close
}

TEST_F(MediationTest, InterstitialOffersItsCloseControlAfterTheSetDelay) {
    start();
    mediation->tick(0.5);
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    // A copy of the state at this moment. Later checks call fullScreenAd() again, because s does
    // not follow the ad.
    FullScreenAdState s = mediation->fullScreenAd();
    EXPECT_TRUE(s.showing);
    EXPECT_EQ(s.type, AdType::Interstitial);
    EXPECT_EQ(s.network, AdNetwork::Pinewood);
    EXPECT_EQ(s.networkName, "Pinewood");
    EXPECT_DOUBLE_EQ(s.length, 10.0);
    EXPECT_DOUBLE_EQ(s.secondsLeft, 10.0);
    EXPECT_FALSE(s.closeOffered);
    // A refused close returns false and leaves the ad running. After 2.5 s it has 7.5 s left and
    // still no control; at 3.0 s the same call succeeds.
    EXPECT_FALSE(mediation->closeFullScreenAd());
    mediation->tick(2.5);
    EXPECT_DOUBLE_EQ(mediation->fullScreenAd().secondsLeft, 7.5);
    EXPECT_FALSE(mediation->closeFullScreenAd());
    mediation->tick(0.5);
    EXPECT_TRUE(mediation->fullScreenAd().closeOffered);
    EXPECT_TRUE(mediation->closeFullScreenAd());
    mediation->tick(0.0);
    EXPECT_EQ(events, (Events{"interstitialOpening", "interstitialClosed"}));
}

TEST_F(MediationTest, ShowingWhileAnAdIsUpOrNoneIsReadyDoesNothing) {
    start();
    EXPECT_FALSE(manager->showAd(AdType::Interstitial));
    EXPECT_FALSE(manager->showAd(AdType::Rewarded));
    mediation->tick(0.5);
    // These types have no full-screen slot, so showing them fails even after loads have finished.
    for (AdType t : {AdType::Banner, AdType::Native, AdType::None}) EXPECT_FALSE(manager->showAd(t));
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    EXPECT_FALSE(manager->showAd(AdType::Rewarded));
    EXPECT_FALSE(manager->showAd(AdType::Interstitial));
    EXPECT_TRUE(manager->isAdReady(AdType::Rewarded));  // the refused show did not use it up
    EXPECT_EQ(mediation->fullScreenAd().type, AdType::Interstitial);
    // Delivers whatever the calls above queued. A single opening in the list shows that refused
    // shows raise no event.
    mediation->tick(0.0);
    EXPECT_EQ(events, Events{"interstitialOpening"});
}

TEST_F(MediationTest, AdsRunOnTheTicksTheyAreGivenFrameByFrameOrAllAtOnce) {
    start();
    mediation->tick(0.5);
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    // Frames of 1/60 s: closes on frame 600 (rounding may move it by one frame).
    int frame = 0;
    // The limit of 2000 frames ends the loop if the ad never closes; the check below then fails
    // instead of the test hanging.
    while (mediation->fullScreenAd().showing && frame < 2000) {
        mediation->tick(1.0 / 60.0);
        ++frame;
    }
    EXPECT_NEAR(frame, 600, 1);

    // Ticks that carry no time do not move it (they still deliver what is queued).
    mediation->tick(0.5);
    // Drops the interstitial's opening and closing, so the lists below hold the rewarded ad's
    // events alone.
    events.clear();
    ASSERT_TRUE(manager->showAd(AdType::Rewarded));
    mediation->tick(-5.0);
    // A test for negative time would let NaN through, since ordered comparisons with it are false,
    // and a NaN added to a timer would stay there for good. Infinity has to be kept out too, as it
    // would end any ad at once.
    mediation->tick(std::numeric_limits<double>::quiet_NaN());
    mediation->tick(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(mediation->fullScreenAd().secondsLeft, 10.0);

    EXPECT_EQ(events, Events{"rewardedOpening"});
    // One long tick plays out in order: completed, closed, and the reload inside the same tick.
    mediation->tick(25.0);
    EXPECT_EQ(events, (Events{"rewardedOpening", "rewardedCompleted", "rewardSuccessful", "rewardedClosed"}));
    // The ad ends 10 s into the tick and the reload 0.5 s later, well inside the 25 s.
    EXPECT_TRUE(manager->isAdReady(AdType::Rewarded));
}

// The finished ad must be off the screen before its closed event is raised, or this showAd() would
// be refused because an ad is still up. The interstitial has been ready since the first 0.5 s. The
// fixture's own recorder subscribed earlier, so "rewardedClosed" is listed before
// "interstitialOpening".
TEST_F(MediationTest, AHandlerMayShowTheNextAdFromACloseEvent) {
    start({.mainThread = false});
    mediation->tick(0.5);
    bool shownFromHandler = false;
    manager->onRewardedClosed.subscribe([&] { shownFromHandler = manager->showAd(AdType::Interstitial); });
    ASSERT_TRUE(manager->showAd(AdType::Rewarded));
    mediation->tick(10.0);
    EXPECT_TRUE(shownFromHandler);
    EXPECT_EQ(mediation->fullScreenAd().type, AdType::Interstitial);
    EXPECT_EQ(events, (Events{"rewardedOpening", "rewardedCompleted", "rewardSuccessful", "rewardedClosed",
                              "interstitialOpening"}));
}

TEST_F(MediationTest, UnderThirteenIsChildDirectedWhateverTheConsent) {
    for (ConsentStatus consent : {ConsentStatus::Accepted, ConsentStatus::Denied}) {
        // The same capture serves both passes. Without the clear, the second could pass on the
        // line logged by the first.
        log.clear();
        start({.consent = consent, .age = 12});
        EXPECT_TRUE(log.containsInfo("ads: serving non-personalised, child-directed ads (age under 13)"));
        EXPECT_EQ(manager->servingMode(), ServingMode::ChildDirected);
        mediation->tick(0.5);
        // The mode has to reach the loaded ad and, once it is shown, the full-screen state, so the
        // flags are checked at both stages.
        auto loaded = manager->loadedAd(AdType::Rewarded);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->childDirected);
        EXPECT_FALSE(loaded->personalised);
        ASSERT_TRUE(manager->showAd(AdType::Rewarded));
        EXPECT_TRUE(mediation->fullScreenAd().childDirected);
        EXPECT_FALSE(mediation->fullScreenAd().personalised);
    }
}

TEST_F(MediationTest, InitialisationWritesOneServingLineAndHappensOnce) {
    start({.consent = ConsentStatus::Denied, .age = 30});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsInfo("ads: serving non-personalised ads (consent denied)"));
    mediation->tick(0.5);
    EXPECT_FALSE(manager->loadedAd(AdType::Interstitial)->personalised);

    // Consent given later does not rebuild the manager.
    mediation->settings().setUserConsent(ConsentStatus::Accepted);
    // A second initialize() returns the existing manager and logs nothing, so the line count stays
    // at 1 and the mode stays as it was under Denied.
    EXPECT_EQ(mediation->getManagerBuilder().initialize(), manager);
    EXPECT_EQ(mediation->manager(), manager);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(manager->servingMode(), ServingMode::NonPersonalised);

    log.clear();
    // This start() builds a new mediation, so the new consent counts here. 13 is the lowest age
    // that still gets personalised ads.
    start({.consent = ConsentStatus::Accepted, .age = 13});
    EXPECT_TRUE(log.containsInfo("ads: serving personalised ads"));
    mediation->tick(0.5);
    EXPECT_TRUE(manager->loadedAd(AdType::Interstitial)->personalised);
}

TEST_F(MediationTest, ABadInventoryLogsOnceAndNeverServes) {
    start({.inventory = "{ not json"});
    EXPECT_TRUE(
        log.containsError("ads: inventory " + (dir.path() / "inventory.json").string() + ": not valid JSON"));
    EXPECT_EQ(log.lines().size(), 2u);  // the serving line and the inventory error
    // A full minute of ticks, long enough for many load attempts. The unchanged line count at the
    // end shows that the inventory error is not repeated for each of them.
    for (int i = 0; i < 120; ++i) mediation->tick(0.5);
    EXPECT_FALSE(manager->isAdReady(AdType::Interstitial));
    EXPECT_FALSE(manager->showAd(AdType::Rewarded));
    EXPECT_FALSE(mediation->fullScreenAd().showing);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.lines().size(), 2u);

    // An empty config is a different fault with its own message. initialize() still returns a
    // manager, one that never has an ad ready.
    Mediation noFile(MediationConfig{});
    log.clear();
    auto m = noFile.getManagerBuilder().initialize();
    ASSERT_TRUE(m);
    EXPECT_TRUE(log.containsError("ads: no inventory file was given; no ads will load"));
    noFile.tick(5.0);
    EXPECT_FALSE(m->isAdReady(AdType::Interstitial));
}

TEST_F(MediationTest, BannerImpressionsArriveEveryIntervalWithTheView) {
    StartOptions o;
    o.inventory = inventoryJson({networkJson("Stonefield", 1.1, "Undisclosed", 1.0, 8.0)});
    o.timings.bannerIntervalSeconds = 30.0;
    start(o);
    mediation->tick(29.5);
    EXPECT_TRUE(events.empty());
    mediation->tick(0.5);
    ASSERT_EQ(events, Events{"bannerImpression"});
    EXPECT_EQ(bannerViews[0], &manager->getAdView(AdSize::Banner));
    EXPECT_EQ(metas[0].type, AdType::Banner);
    EXPECT_EQ(metas[0].network, AdNetwork::Stonefield);
    EXPECT_EQ(metas[0].priceAccuracy, PriceAccuracy::Undisclosed);
    EXPECT_DOUBLE_EQ(metas[0].cpm, 1.1);
    // Impressions fall due at 60 s and 90 s. A long tick has to raise each of them rather than a
    // single one for the whole stretch.
    mediation->tick(60.0);  // two more, both inside this one tick
    EXPECT_EQ(events.size(), 3u);
    // A full-screen ad does not stop the banner.
    ASSERT_TRUE(manager->showAd(AdType::Interstitial));
    mediation->tick(30.0);
    // Counted by name, because the interstitial's own events are in the list as well. The fourth
    // impression is the one due at 120 s.
    EXPECT_EQ(std::count(events.begin(), events.end(), "bannerImpression"), 4);
}

TEST_F(MediationTest, AFailedFillRetriesAfterTheRetryWait) {
    // Fill rate 0.3: with a fixed seed some slots fill at once, others after one or more retries.
    // A slot is only ever ready at load + k * (retry + load).
    StartOptions o;
    o.inventory = inventoryJson({networkJson("Ridgeline", 2.0, "Floor", 0.3, 5.0)});
    o.timings.loadSeconds = 0.5;
    o.timings.retrySeconds = 4.0;
    int retried = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        o.seed = seed;
        start(o);
        // Follows the time fed to tick(). Solving the formula above for k gives (t - 0.5) / 4.5:
        // ready at 0.5 s is k = 0, at 5.0 s k = 1, at 9.5 s k = 2. A wait of any other length
        // would give a fraction.
        double t = 0.0;
        while (!manager->isAdReady(AdType::Interstitial) && t < 200.0) {
            mediation->tick(0.25);
            t += 0.25;
        }
        // 200 s leaves room for 45 attempts at a rate of 0.3, so running out of time points to
        // retries that stopped rather than to bad luck.
        ASSERT_LT(t, 200.0) << "seed " << seed;
        double k = (t - 0.5) / 4.5;
        EXPECT_NEAR(k, std::round(k), 1e-9) << "seed " << seed << " ready at " << t;
        if (k > 0.5) ++retried;
    }
    EXPECT_GT(retried, 0);  // the retry path really ran
}

TEST_F(MediationTest, SameSeedSameFillsAndTheGameGeneratorIsUntouched) {
    // Notes the first five values of the game's generator for seed 42. It is seeded again before
    // the first timeline, and the same five must follow it; a single draw by the ad layer would
    // shift them.
    eng::Random::seed(42);
    std::vector<uint64_t> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(eng::Random::next());

    auto timeline = [&](uint64_t seed) {
        StartOptions o;
        o.inventory = inventoryJson({networkJson("Pinewood", 4.0, "Bid", 0.5, 2.0),
                                     networkJson("Riverbend", 1.0, "Floor", 0.5, 3.0)});
        o.timings.bannerIntervalSeconds = 5.0;
        o.seed = seed;
        start(o);
        std::vector<std::string> seen;
        for (int frame = 0; frame < 2000; ++frame) {
            if (manager->isAdReady(AdType::Rewarded)) manager->showAd(AdType::Rewarded);
            // When both are ready the rewarded ad goes up first and this show is refused. That
            // does not use up the interstitial, which stays ready for a later frame.
            if (manager->isAdReady(AdType::Interstitial)) manager->showAd(AdType::Interstitial);
            mediation->tick(0.1);
        }
        for (auto& m : metas) seen.push_back(adTypeName(m.type) + "/" + adNetworkName(m.network));
        // start() does not empty these lists, so without clearing them the next timeline would
        // begin with this one's entries.
        events.clear();
        metas.clear();
        return seen;
    };
    eng::Random::seed(42);
    std::vector<std::string> first = timeline(5);
    EXPECT_GT(first.size(), 20u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(eng::Random::next(), expected[i]);
    EXPECT_EQ(first, timeline(5));
    EXPECT_NE(first, timeline(6));
}

// Nothing in the test resets the shared pointer, so the final check holds only if Mediation clears
// it on destruction. The first check needs every earlier test in the process to have left it null.
TEST(MediationShared, TheInstalledLayerIsReachableUntilItGoes) {
    EXPECT_EQ(Mediation::shared(), nullptr);
    {
        Mediation m(MediationConfig{});
        Mediation::setShared(&m);
        EXPECT_EQ(Mediation::shared(), &m);
        EXPECT_FALSE(m.fullScreenAd().showing);  // before initialisation: nothing, no crash
        EXPECT_FALSE(m.closeFullScreenAd());
        // With no manager yet, a tick has nothing to move and must simply return.
        m.tick(1.0);
    }
    EXPECT_EQ(Mediation::shared(), nullptr);
}

}  // namespace
