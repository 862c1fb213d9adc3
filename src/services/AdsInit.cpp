/*
 * Sets up the ad layer with the player's consent and age, then reacts to its events: a completed
 * rewarded ad sends a message to a recorded object, and a priced impression becomes a revenue
 * event. Init has to run before an ad can show, because both show methods return early without a
 * manager. ShowRewardedAd stores who is to be paid, and the completion event reads that later
 * through RewardedSuccessful and GetReward.
 */
#include "services/AdsInit.h"

#include "platform/ads/AdsSystem.h"
#include "platform/engine/Log.h"
#include "services/AdRevenueEvent.h"
#include "services/AnalyticsController.h"
#include "state/RewardLedger.h"

namespace game {

void AdsInit::bind(eng::Binder<AdsInit>& b) {
    b.field("activated", &AdsInit::activated);
    b.field("userConsent", &AdsInit::userConsent);
    b.field("userCCPAStatus", &AdsInit::userCCPAStatus);
    b.field("rewardDelay", &AdsInit::rewardDelay);
    b.field("reward_type", &AdsInit::reward_type);
    b.field("inputIndex", &AdsInit::inputIndex);
    b.method("GetReward", &AdsInit::GetReward);
    // ShowInterstitialAdDelayed reaches this method by its string name, so the two spellings must
    // stay the same.
    b.method("ShowInterstitialAd", &AdsInit::ShowInterstitialAd);
    b.method("ShowInterstitialAdDelayed", &AdsInit::ShowInterstitialAdDelayed);
    b.method("DestroyInterstitialAd", &AdsInit::DestroyInterstitialAd);
    b.method("ResetRewardDelay", &AdsInit::ResetRewardDelay);  // reached by the timed call
}

void AdsInit::awake() {
    if (!ads) {
        eng::dontDestroyOnLoad(&gameObject());
        ads = this;
        // A reward watched before a crash, and not yet in the store, is paid now, once.
        settlePendingReward();
    } else if (ads.get() != this) {
        eng::destroy(&gameObject());
    }
}

void AdsInit::Init(int acceptConsent, int ageOfUser) {
    activated = true;
    consentAgree = acceptConsent;
    this->ageOfUser = ageOfUser;
    ads::Mediation& mediation = ads::AdsSystem::get().mediation();
    // Consent and age are handed over before initialize() builds the manager. An acceptConsent of
    // 0 or less counts as a refusal.
    mediation.settings().setUserConsent(acceptConsent > 0 ? ads::ConsentStatus::Accepted
                                                          : ads::ConsentStatus::Denied);
    mediation.targetingOptions().setUserAge(ageOfUser);
    // The handlers below touch components and scene objects, which belong to the main thread.
    mediation.settings().setInvokeEventsOnMainThread(true);
    manager = mediation.getManagerBuilder().initialize();
    // A failed initialisation leaves subscribed_ false, so a later Init can still subscribe.
    // Subscribing twice to the same manager would send the reward message twice for one ad.
    if (subscribed_ || !manager) return;
    subscribed_ = true;
    // The manager lives as long as the engine's ad system; the handlers look this service up
    // through a handle, so an event after it is gone reaches nothing.
    eng::Ref<AdsInit> self = this;
    manager->onInterstitialClosed.subscribe([self] {
        if (AdsInit* s = self.get()) s->_onInterstitialClosedHandler();
    });
    manager->onRewardedCompleted.subscribe([self] {
        if (AdsInit* s = self.get()) s->_onRewardedVideoCompleteHandler();
    });
    manager->onRewardedClosed.subscribe([self] {
        if (AdsInit* s = self.get()) s->_onRewardedVideoClosedHandler();
    });
    manager->getAdView(ads::AdSize::Banner)
        .onImpression.subscribe([self](ads::AdView& view, const ads::AdMetaData& m) {
            if (AdsInit* s = self.get()) s->OnAdOpening(view, m);
        });
    manager->onInterstitialOpening.subscribe([self](const ads::AdMetaData& m) {
        if (AdsInit* s = self.get()) s->OnAdOpening(m);
    });
    manager->onRewardedOpening.subscribe([self](const ads::AdMetaData& m) {
        if (AdsInit* s = self.get()) s->OnAdOpening(m);
    });
    // Second subscription to this event: the earlier one runs the empty hook, this one pays the
    // reward.
    manager->onRewardedCompleted.subscribe([self] {
        if (AdsInit* s = self.get()) s->RewardedSuccessful();
    });
}

void AdsInit::ShowRewardedAd(eng::GameObject* receiver, const std::string& method) {
    rewardReceiver = receiver;
    rewardReceiverMethod = method;
    if (!manager) return;  // not initialised yet: only the receiver is recorded
    if (!manager->isAdReady(ads::AdType::Rewarded)) {
        eng::Log::error("Rewarded Video Ad are not ready. Please try again later.");
        return;
    }
    rewardDelay = true;
    manager->showAd(ads::AdType::Rewarded);
    // The ten seconds count from the show request, not from the ad's closing or its reward.
    invoke("ResetRewardDelay", 10.0f);
}

void AdsInit::GetReward() {
    // No receiver recorded, or one gone with its scene while the ad played: nothing to pay.
    eng::GameObject* receiver = rewardReceiver.get();
    if (!receiver || rewardReceiverMethod.empty()) return;
    // Receiver and method stay recorded, so a further call sends the same message again.
    receiver->sendMessage(rewardReceiverMethod);
}

void AdsInit::setPlacement(const std::string& placement) {
    placement_ = placement;
}

void AdsInit::ShowInterstitialAd() {
    // Returning here keeps the placement for a request made after Init.
    if (!manager) return;
    // The placement holds for this request only.
    manager->setPlacement(placement_);
    // Cleared even when no ad is shown below; a next request without setPlacement passes an empty
    // name.
    placement_.clear();
    // The reason is only logged; isAdReady below decides whether an ad is shown.
    if (const std::string why = manager->heldBack(ads::AdType::Interstitial); !why.empty())
        eng::Log::info("Interstitial held back: " + why);
    if (manager->isAdReady(ads::AdType::Interstitial))
        manager->showAd(ads::AdType::Interstitial);
    else
        eng::Log::error("Interstitial Ad are not ready. Please try again later.");
}

// The placement is read when the timer fires, so a setPlacement call within these two seconds
// still applies.
void AdsInit::ShowInterstitialAdDelayed() {
    invoke("ShowInterstitialAd", 2.0f);
}

void AdsInit::DestroyInterstitialAd() {}

void AdsInit::RewardedSuccessful() {
    GetReward();
}

void AdsInit::ResetRewardDelay() {
    rewardDelay = false;
}

void AdsInit::OnAdOpening(ads::AdView&, const ads::AdMetaData& adMetaData) {
    OnAdOpening(adMetaData);
}

void AdsInit::OnAdOpening(const ads::AdMetaData& adMetaData) {
    // Without a disclosed price there is no revenue to report, so the impression is skipped.
    if (adMetaData.priceAccuracy == ads::PriceAccuracy::Undisclosed) return;
    // cpm is the price of a thousand impressions: a cpm of 5.0 gives 0.005 for one, and 0.0045 is
    // reported.
    const double value = adMetaData.cpm / 1000.0 * 0.9;  // this impression's revenue, less 10 percent
    AdRevenueEvent e("VUM", ads::adTypeName(adMetaData.type), ads::adNetworkName(adMetaData.network), "USD",
                     value);
    // With no reporter alive the event is dropped, not queued.
    if (AnalyticsController* reporter = AnalyticsController::singleton.get())
        reporter->HandleAdRevenueEvent(e);
}

}  // namespace game
