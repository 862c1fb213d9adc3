// The ad service: initialisation from the consent answer, shows, rewards by message and the
// revenue record handed to the analytics reporter.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "services/AdsInit.h"
#include "services/AnalyticsController.h"
#include "services/RewardStarter.h"
#include "state/Keys.h"

using game::AdsInit;
using game::AnalyticsController;

namespace {

// The ad service and the analytics reporter share one object, while the reward component sits on
// another and is reached by message. Tests rely on both object names when they call find().
constexpr const char* kMenu = R"({"objects": [
  {"id": "svc", "name": "Services", "components": [{"type": "AdsInit"}, {"type": "AnalyticsController"}]},
  {"id": "coins", "name": "FreeCoins", "components": [{"type": "RewardStarter"}]}]})";

// Tests load the menu, call Init and then drive ads by advancing the world's time. Results are
// read from the mediation layer, the saved cash and the recorded analytics events.
class AdsTest : public servicestest::ServicesTest {
protected:
    // Looks the service up on each call, so a test that restarts the world does not hold on to an
    // old pointer. A missing service throws, which fails the test with a message instead of
    // dereferencing null.
    AdsInit& service() {
        AdsInit* s = AdsInit::ads.get();
        if (!s) throw std::runtime_error("no ad service");
        return *s;
    }
    // Loads the menu and initialises the service, consent given, age 20.
    void start(int consent = 1, int age = 20) {
        ASSERT_TRUE(w.loadJson("MainMenu", kMenu));
        w.step();
        service().Init(consent, age);
    }
    // An ad is not ready straight after Init, so tests that need a rewarded one step the world
    // with this first and assert its result.
    bool rewardedReady() {
        return stepUntil([&] { return service().manager->isAdReady(ads::AdType::Rewarded); });
    }
    // Parameters come back in their recorded order, which lets tests check them by position.
    std::vector<nlohmann::json> paramsOf(const nlohmann::json& event) {
        return event["params"].get<std::vector<nlohmann::json>>();
    }
};

TEST_F(AdsTest, ConsentAndAgeReachTheLayer) {
    struct Case {
        int consent, age;
        ads::ConsentStatus status;
        ads::ServingMode mode;
    };
    // The values -4 and 7 show that consent is judged by sign: above zero is accepted, zero or
    // below is denied. Age 12 with consent keeps the Accepted status but switches serving to
    // ChildDirected, so age outranks consent for the mode.
    const Case cases[] = {
        {1, 20, ads::ConsentStatus::Accepted, ads::ServingMode::Personalised},
        {0, 20, ads::ConsentStatus::Denied, ads::ServingMode::NonPersonalised},
        {-4, 20, ads::ConsentStatus::Denied, ads::ServingMode::NonPersonalised},
        {7, 20, ads::ConsentStatus::Accepted, ads::ServingMode::Personalised},
        {1, 12, ads::ConsentStatus::Accepted, ads::ServingMode::ChildDirected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("consent " + std::to_string(c.consent) + ", age " + std::to_string(c.age));
        // Each case gets a new world, so the activation and settings of the previous case cannot
        // satisfy this one.
        restartWorld();
        start(c.consent, c.age);
        EXPECT_TRUE(service().activated);
        EXPECT_EQ(mediation().settings().userConsent(), c.status);
        EXPECT_EQ(mediation().targetingOptions().userAge(), c.age);
        EXPECT_TRUE(mediation().settings().invokeEventsOnMainThread());
        ASSERT_TRUE(service().manager);
        EXPECT_EQ(service().manager, mediation().manager());
        EXPECT_EQ(service().manager->servingMode(), c.mode);
    }
}

// Covers two different refusals: before Init a show is ignored without a word, while after Init
// with no ad loaded it logs an error. Neither may set rewardDelay, since no ad was shown.
TEST_F(AdsTest, NothingBeforeInitAndTheTwoNotReadyTexts) {
    ASSERT_TRUE(w.loadJson("MainMenu", kMenu));
    w.step();
    service().ShowInterstitialAd();
    service().ShowRewardedAd(&w.find("FreeCoins"), "GetCoins");
    EXPECT_FALSE(w.log().anyContaining("not ready"));
    EXPECT_FALSE(service().rewardDelay);

    // A fillRate of 0 means the only network never supplies an ad, so both formats stay unready
    // however long the test waits.
    useInventory(
        R"({"networks": [{"name": "Pinewood", "cpm": 4, "priceAccuracy": "Bid", "fillRate": 0, "adLength": 5}]})");
    service().Init(1, 20);
    w.seconds(2.0);
    service().ShowRewardedAd(&w.find("FreeCoins"), "GetCoins");
    EXPECT_TRUE(hasLine(eng::LogLevel::Error, "Rewarded Video Ad are not ready. Please try again later."));
    EXPECT_FALSE(service().rewardDelay);
    service().ShowInterstitialAd();
    EXPECT_TRUE(hasLine(eng::LogLevel::Error, "Interstitial Ad are not ready. Please try again later."));
    EXPECT_FALSE(mediation().fullScreenAd().showing);
}

// Follows one reward from the button message to the payout: the ad is shown, completes, and
// GetCoins adds 500 to the 1200 already saved. The same impression must also produce two analytics
// events.
TEST_F(AdsTest, RewardedAdCompletingSendsGetCoinsAndReportsItsRevenue) {
    w.settings().setInt(game::keys::Cash, 1200);
    start();
    ASSERT_TRUE(rewardedReady());
    // A mission end stops game time; the ad runs on real time all the same.
    eng::Time::setTimeScale(0);
    w.find("FreeCoins").sendMessage("GetCoinsBtn");
    EXPECT_TRUE(service().rewardDelay);
    EXPECT_EQ(mediation().fullScreenAd().type, ads::AdType::Rewarded);
    // The ad is still playing after 1 second and has completed by 2.5, so the two cash checks fall
    // on either side of its end.
    w.seconds(1.0);
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 1200);  // not before it completes
    w.seconds(1.5);
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 1700);

    auto impressions = eventsNamed("ad_impression");
    auto vum = eventsNamed("ad_vum");
    ASSERT_EQ(impressions.size(), 1u);
    ASSERT_EQ(vum.size(), 1u);
    auto p = paramsOf(impressions[0]);
    ASSERT_EQ(p.size(), 5u);
    const char* names[] = {"ad_platform", "ad_format", "ad_source", "currency", "value"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p[i]["name"], names[i]);
    EXPECT_EQ(p[0]["value"], "VUM");
    EXPECT_EQ(p[1]["value"], "Rewarded");
    EXPECT_EQ(p[2]["value"], "Ridgeline");
    EXPECT_EQ(p[3]["value"], "USD");
    // A CPM is the price of a thousand impressions, so one impression worth 0.00225 corresponds to
    // a CPM of 2.25. The second event must carry the same amount.
    EXPECT_NEAR(p[4]["value"].get<double>(), 0.00225, 1e-15);
    // Here the value comes before the currency, the reverse of their order in ad_impression.
    auto q = paramsOf(vum[0]);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["name"], "value");
    EXPECT_NEAR(q[0]["value"].get<double>(), 0.00225, 1e-15);
    EXPECT_EQ(q[1]["name"], "currency");
    EXPECT_EQ(q[1]["value"], "USD");
}

// With the first show at 0 s and the second at 4 s, rewardDelay is still set at 9.9 s and clear by
// 10.1 s. Had the second show restarted the wait, it would last until 14 s. Cash of 1000 is two
// rewards of 500, so the delay does not block the second show.
TEST_F(AdsTest, RewardDelayEndsTenSecondsAfterTheFirstShow) {
    start();
    ASSERT_TRUE(rewardedReady());
    const double first = eng::Time::time();
    w.find("FreeCoins").sendMessage("GetCoinsBtn");
    w.seconds(4.0);
    ASSERT_TRUE(service().manager->isAdReady(ads::AdType::Rewarded));
    w.find("FreeCoins").sendMessage("GetCoinsBtn");  // a second show schedules a second reset
    w.seconds(5.9);
    EXPECT_TRUE(service().rewardDelay);
    w.seconds(0.2);
    EXPECT_GE(eng::Time::time() - first, 10.0);
    EXPECT_FALSE(service().rewardDelay);  // the first reset was not cancelled
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 1000);
}

TEST_F(AdsTest, RewardForAReceiverThatIsGoneOrHasNoSuchOperationIsDropped) {
    start();
    ASSERT_TRUE(rewardedReady());
    eng::GameObject* receiver = w.engine().createObject("Doomed");
    receiver->addComponent<game::RewardStarter>();
    service().ShowRewardedAd(receiver, "GetCoins");
    // The receiver is destroyed while its ad is still playing, so the reward finds no target at
    // completion. It did have a RewardStarter, so only its absence explains the unpaid cash.
    eng::destroy(receiver);
    w.seconds(2.5);
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 0);

    ASSERT_TRUE(rewardedReady());
    service().ShowRewardedAd(&w.find("Services"), "GetCoins");  // no component there has it
    w.seconds(2.5);
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 0);
    // Revenue is reported for the impression itself and does not depend on whether a reward could
    // be delivered.
    EXPECT_EQ(eventsNamed("ad_impression").size(), 2u);  // both ads did play
}

TEST_F(AdsTest, InterstitialImpressionIsReportedAndUndisclosedPriceIsNot) {
    struct Case {
        const char* accuracy;
        size_t reports;
    };
    for (const Case& c : {Case{"Bid", 1}, Case{"Undisclosed", 0}}) {
        SCOPED_TRACE(c.accuracy);
        restartWorld();
        // The accuracy is spliced into the JSON so that it is the only difference between the two
        // cases.
        useInventory(std::string(R"({"networks": [{"name": "Stonefield", "cpm": 1.1, "priceAccuracy": ")") +
                     c.accuracy + R"(", "fillRate": 1, "adLength": 1}]})");
        start();
        ASSERT_TRUE(stepUntil([&] { return service().manager->isAdReady(ads::AdType::Interstitial); }));
        service().ShowInterstitialAd();
        ASSERT_TRUE(mediation().fullScreenAd().showing);
        // The ad lasts 1 second, so this wait runs past its end.
        w.seconds(1.5);
        auto impressions = eventsNamed("ad_impression");
        ASSERT_EQ(impressions.size(), c.reports);
        EXPECT_EQ(eventsNamed("ad_vum").size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(paramsOf(impressions[0])[1]["value"], "Interstitial");
            EXPECT_EQ(paramsOf(impressions[0])[2]["value"], "Stonefield");
        }
        // Clears the analytics directory between cases: the second expects no events, and one left
        // over from the first would fail it.
        std::filesystem::remove_all(w.dataDir() / "analytics");
    }
}

TEST_F(AdsTest, BannerImpressionIsReportedAsBanner) {
    // Set before Init. No show call follows, as banners appear by themselves once the service is
    // running.
    w.engine().config().set("ads.bannerInterval", "1");
    start();
    // Long enough for one banner at a 1 second interval but too short for a second, hence exactly
    // one impression.
    w.seconds(1.2);
    auto impressions = eventsNamed("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(paramsOf(impressions[0])[1]["value"], "Banner");
    EXPECT_NEAR(paramsOf(impressions[0])[4]["value"].get<double>(), 0.00225, 1e-15);
}

// The scene has an ad service but no AnalyticsController. Showing an ad must neither fail nor
// leave an event behind.
TEST_F(AdsTest, WithoutAReporterImpressionsAreDropped) {
    ASSERT_TRUE(w.loadJson("MainMenu",
                           R"({"objects": [{"name": "Services", "components": [{"type": "AdsInit"}]}]})"));
    w.step();
    service().Init(1, 20);
    ASSERT_TRUE(stepUntil([&] { return service().manager->isAdReady(ads::AdType::Interstitial); }));
    service().ShowInterstitialAd();
    w.seconds(3.0);
    EXPECT_FALSE(mediation().fullScreenAd().showing);
    EXPECT_TRUE(events().empty());
}

TEST_F(AdsTest, ACopyInAReloadedSceneRemovesItself) {
    w.settings().setInt(game::keys::Cash, 1200);
    start();
    AdsInit* first = &service();
    AnalyticsController* reporter = AnalyticsController::singleton.get();
    auto manager = first->manager;
    // Counted before the reload so that the later comparison catches both a subscription left by
    // the removed copy and one lost by the kept service.
    const int subscribers = manager->onRewardedCompleted.subscriberCount();

    ASSERT_TRUE(w.loadJson("MainMenu", kMenu));
    w.step(2);
    EXPECT_EQ(AdsInit::ads.get(), first);
    EXPECT_EQ(AnalyticsController::singleton.get(), reporter);
    EXPECT_EQ(eng::findObjectsOfType<AdsInit>().size(), 1u);
    EXPECT_EQ(eng::findObjectsOfType<AnalyticsController>().size(), 1u);
    EXPECT_TRUE(first->activated);
    EXPECT_EQ(first->manager, manager);
    EXPECT_EQ(manager->onRewardedCompleted.subscriberCount(), subscribers);

    // The new scene's button reaches the kept service, and the reward is paid once.
    ASSERT_TRUE(rewardedReady());
    w.find("FreeCoins").sendMessage("GetCoinsBtn");
    w.seconds(2.5);
    // One payout takes 1200 to 1700; a reward handled twice would give 2200.
    EXPECT_EQ(w.settings().getInt(game::keys::Cash), 1700);
    EXPECT_EQ(eventsNamed("ad_impression").size(), 1u);
}

}  // namespace
