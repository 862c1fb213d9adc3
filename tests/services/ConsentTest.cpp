// The consent screen: the first answer, the age rule, stored answers on later starts (a stored
// decline is honoured), and the privacy link.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "services/AdsInit.h"
#include "services/JsonLoader.h"
#include "services/NewPPController.h"
#include "state/ConfigKeys.h"
#include "state/Keys.h"

using game::AdsInit;
using game::NewPPController;

namespace {

// A small menu with the ad service beside the consent panel. The controller's two fields refer to
// child objects by id and component type. There is no slider, so tests hand the age to SetAge
// themselves.
constexpr const char* kMenu = R"({"objects": [
  {"id": "svc", "name": "Services", "components": [{"type": "AdsInit"}]},
  {"id": "panel", "name": "ConsentPanel",
   "components": [{"type": "NewPPController", "acceptButton": "#accept:Image", "ageText": "#age:Text"}],
   "children": [{"id": "accept", "name": "Accept", "components": [{"type": "Image"}]},
                {"id": "age", "name": "AgeText", "components": [{"type": "Text", "text": "13"}]}]}]})";

// Fixture for the consent panel. An answer is followed through the stored keys, the ad service's
// activated flag, the mediation's consent status and whether the panel is still open.
// previousRun() prepares stored answers and leaves a fresh world, so the menu has to be loaded
// after it.
class ConsentTest : public servicestest::ServicesTest {
protected:
    void loadMenu() { ASSERT_TRUE(w.loadJson("MainMenu", kMenu)); }
    eng::GameObject& panel() { return w.find("ConsentPanel"); }
    NewPPController& controller() { return w.get<NewPPController>("ConsentPanel"); }
    AdsInit& service() { return *AdsInit::ads.get(); }
    // The fallback of -99 is a value no test expects. A missing key therefore fails a comparison,
    // whereas a fallback of 0 would read as a stored decline.
    int stored(const char* key) { return w.settings().getInt(key, -99); }
    // The stored answer as a previous run left it on disk, then a new run.
    void previousRun(int consent, int age) {
        w.settings().setInt(game::keys::consentAgree, consent);
        w.settings().setInt(game::keys::ageOfUser, age);
        // Saved before the restart, because the new run has to find the answer on disk and not in
        // the old world's memory.
        ASSERT_TRUE(w.settings().save());
        restartWorld();
    }
    int initCount() {
        int n = 0;
        // A search limited to position 0 matches only lines that begin with this text, and each
        // match adds 1 to the count.
        for (auto& l : w.log().lines()) n += l.text.rfind("ads: serving", 0) == 0;
        return n;
    }
};

TEST_F(ConsentTest, FirstStartAcceptWithTheSliderUntouched) {
    loadMenu();
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "1 Ad object found True"));
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_FALSE(service().activated);
    // Showing the panel must not store anything. A key written here would pass for an answer on
    // the next start.
    EXPECT_FALSE(w.settings().has(game::keys::consentAgree));

    // Sent by name instead of called, so the test also covers that the method can be reached by a
    // message.
    panel().sendMessage("AcceptPP");
    EXPECT_EQ(stored(game::keys::consentAgree), 1);
    // Without any slider movement the age is 13, the lowest one that may accept, which is why this
    // acceptance goes through.
    EXPECT_EQ(stored(game::keys::ageOfUser), 13);
    EXPECT_FALSE(w.settings().dirty());  // forced to storage at once
    EXPECT_TRUE(service().activated);
    EXPECT_EQ(mediation().settings().userConsent(), ads::ConsentStatus::Accepted);
    EXPECT_EQ(mediation().targetingOptions().userAge(), 13);
    EXPECT_FALSE(panel().activeSelf());
}

TEST_F(ConsentTest, BelowThirteenTheAcceptButtonDimsAndOnlyDeclineAnswers) {
    loadMenu();
    auto& text = w.get<ui::Text>("ConsentPanel/AgeText");
    auto& button = w.get<ui::Image>("ConsentPanel/Accept");
    struct Step {
        float slider;
        const char* shown;
        float alpha;
    };
    // The slider value is cut towards zero, not rounded: 12.9 shows "12" and stays dimmed, and
    // -0.5 shows "0" where rounding down would give "-1". The limit itself, 13, has full alpha.
    for (Step s : {Step{12.0f, "12", 0.5f}, Step{13.0f, "13", 1.0f}, Step{12.9f, "12", 0.5f},
                   Step{-0.5f, "0", 0.5f}}) {
        SCOPED_TRACE(s.slider);
        panel().sendMessage("SetAge", s.slider);
        EXPECT_EQ(text.text, s.shown);
        EXPECT_EQ(button.color, (eng::Color{1, 1, 1, s.alpha}));
    }
    // 12.9 counts as 12, so the acceptance is refused: the panel stays open, the service stays off
    // and no answer is stored.
    controller().SetAge(12.9f);
    controller().AcceptPP();
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_FALSE(service().activated);
    EXPECT_FALSE(w.settings().has(game::keys::consentAgree));

    controller().DeclinePP();
    EXPECT_EQ(stored(game::keys::consentAgree), 0);
    // The stored age is the whole number 12, not the 12.9 that was passed in.
    EXPECT_EQ(stored(game::keys::ageOfUser), 12);
    EXPECT_EQ(mediation().settings().userConsent(), ads::ConsentStatus::Denied);
    // Age 12 also puts the ads manager into child-directed mode, in addition to the denied
    // consent.
    EXPECT_EQ(mediation().manager()->servingMode(), ads::ServingMode::ChildDirected);
    EXPECT_FALSE(panel().activeSelf());
}

TEST_F(ConsentTest, AStoredAnswerIsGivenAgainOnTheNextStartAndADeclineStaysADecline) {
    struct Case {
        int consent, age;
        bool initialised;
        ads::ConsentStatus status;
    };
    const Case cases[] = {
        {1, 20, true, ads::ConsentStatus::Accepted},
        {0, 20, true, ads::ConsentStatus::Denied},      // never turned into an acceptance
        {0, 10, true, ads::ConsentStatus::Denied},      // a decline needs no age
        {1, 10, false, ads::ConsentStatus::Undefined},  // an acceptance below 13 is refused again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.consent) + ", age " + std::to_string(c.age));
        // Restarts the world for each row, so the service and the panel of the row before cannot
        // influence this one.
        previousRun(c.consent, c.age);
        loadMenu();
        // Checked right after the load with no frame stepped here, so the stored answer has to be
        // applied by then.
        EXPECT_EQ(service().activated, c.initialised);
        // The panel is the opposite of the service: a stored answer that is taken closes it, and a
        // refused one leaves it open for a new answer.
        EXPECT_EQ(panel().activeSelf(), !c.initialised);
        EXPECT_EQ(mediation().settings().userConsent(), c.status);
        if (c.initialised) {
            EXPECT_EQ(mediation().targetingOptions().userAge(), c.age);
        }
        // Giving the answer again must not rewrite it. Even the refused row still holds consent 1
        // and age 10 afterwards.
        EXPECT_EQ(stored(game::keys::consentAgree), c.consent);
        EXPECT_EQ(stored(game::keys::ageOfUser), c.age);
    }
}

TEST_F(ConsentTest, TheMenuLoadedAgainInTheSameRunOnlyHidesThePanel) {
    loadMenu();
    controller().SetAge(30.0f);
    controller().DeclinePP();
    w.step();
    // One initialisation is the baseline; the same count after the second load then proves that
    // the service was not started again.
    ASSERT_EQ(initCount(), 1);
    auto manager = service().manager;

    loadMenu();  // a mission returns to the menu
    w.step();
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(initCount(), 1);
    // The same manager object as before the second load, so it was kept and not rebuilt.
    EXPECT_EQ(service().manager, manager);
    EXPECT_EQ(mediation().settings().userConsent(), ads::ConsentStatus::Denied);
    // Hiding the panel on a repeated load writes no setting.
    EXPECT_FALSE(w.settings().dirty());

    // Even an answer given by hand now changes nothing stored.
    controller().SetAge(40.0f);
    // Age 40 passes the age rule, so what keeps this acceptance from counting is the answer
    // already given in this run.
    controller().AcceptPP();
    EXPECT_EQ(stored(game::keys::consentAgree), 0);
    EXPECT_EQ(stored(game::keys::ageOfUser), 30);
    EXPECT_EQ(mediation().settings().userConsent(), ads::ConsentStatus::Denied);
}

TEST_F(ConsentTest, WithoutAnAdServiceTheAnswerIsKeptForTheNextStart) {
    // Neither an ad service nor the controller's button and text fields are set up here, so the
    // controller has to cope with all of them missing.
    ASSERT_TRUE(w.loadJson(
        "MainMenu",
        R"({"objects": [{"name": "ConsentPanel", "components": [{"type": "NewPPController"}]}]})"));
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "1 Ad object found False"));
    controller().DeclinePP();  // and no slider or button to show anything on
    EXPECT_EQ(stored(game::keys::consentAgree), 0);
    // The panel closes on the stored answer alone, although no service was there to receive it.
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(w.log().anyContaining("no ad service"));
}

TEST_F(ConsentTest, ThePrivacyLinkOpensTheConfiguredPage) {
    loadMenu();
    controller().OpenPP();
    ASSERT_EQ(eng::Platform::openedURLs().size(), 1u);
    // This test has set no address yet, so the first page comes from the game's default
    // configuration.
    EXPECT_EQ(eng::Platform::openedURLs()[0], "https://www.hunter.invalid/policy/");

    // Changed after the menu was loaded and still used by the next message, so the address is
    // looked up when the page is opened.
    w.engine().config().set(std::string(game::config::privacyPageUrl), "https://example.test/policy/");
    panel().sendMessage("OpenPP");
    EXPECT_EQ(eng::Platform::openedURLs().back(), "https://example.test/policy/");

    w.engine().config().set(std::string(game::config::privacyPageUrl), "");
    controller().OpenPP();
    // Still the two pages from before: an empty address opens nothing and leaves a log line
    // instead.
    EXPECT_EQ(eng::Platform::openedURLs().size(), 2u);
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "privacy page: no address is configured; nothing is opened"));
}

TEST_F(ConsentTest, ThePrefabsPlaceTheServicesAndAPanelWiredToTheController) {
    // The Services prefab also brings a JsonLoader. With both addresses empty it makes no request,
    // so the test needs no network.
    w.engine().config().set(std::string(game::config::promoFeedUrl), "");
    w.engine().config().set(std::string(game::config::countryLookupUrl), "");
    ASSERT_TRUE(w.loadJson("MainMenu", R"({"objects": [{"prefab": "Services", "id": "svc"},
                                                      {"prefab": "ConsentPanel", "id": "pp"}]})"));
    w.step();
    EXPECT_TRUE(AdsInit::ads);
    EXPECT_TRUE(game::JsonLoader::singleton);
    // The prefab's controller must refer to the very objects the singletons name, not to other
    // instances.
    EXPECT_EQ(controller().adObject.get(), AdsInit::ads.get());
    EXPECT_EQ(controller().json.get(), game::JsonLoader::singleton.get());

    const std::string window = "ConsentPanel/Window/";
    // Moves the real slider instead of calling SetAge, so the text and the dimmed button prove the
    // prefab's event wiring.
    w.get<ui::Slider>(window + "AgeSlider").setValue(12.0f);
    EXPECT_EQ(w.get<ui::Text>(window + "AgeValue").text, "12");
    EXPECT_EQ(w.get<ui::Image>(window + "Accept").color.a, 0.5f);
    w.get<ui::Button>(window + "PrivacyLink").press();
    EXPECT_EQ(eng::Platform::openedURLs().size(), 1u);
    // At age 12 this press must leave the panel open, and the Decline press below then closes it.
    w.get<ui::Button>(window + "Accept").press();
    EXPECT_TRUE(panel().activeSelf());
    w.get<ui::Button>(window + "Decline").press();
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(stored(game::keys::consentAgree), 0);
    EXPECT_EQ(stored(game::keys::ageOfUser), 12);
    EXPECT_EQ(mediation().settings().userConsent(), ads::ConsentStatus::Denied);
}

}  // namespace
