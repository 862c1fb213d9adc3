#pragma once
// The mediation manager: readiness and shows of full-screen ads, their events, and the banner
// view whose impressions the game listens to. Built by MediationManagerBuilder (Mediation.h).
//
// Time moves only through tick(unscaledDt): ads run on real time, so a mission that stops
// game time cannot stall the ad it is showing. Everything here is main-thread only; there are
// no locks.
//
// Full-screen life of one ad type (Interstitial, Rewarded):
//   loading (loadSeconds) -> ready, or on no fill a wait (retrySeconds) and loading again;
//   show -> the current full-screen ad; after its length an interstitial closes, a rewarded
//   ad completes and then closes; an accepted close() ends it sooner (a rewarded ad closed
//   early does not complete); when it is gone its type starts loading the next one.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/LocalAdNetwork.h"

namespace ads {

struct ManagerTimings {
    double loadSeconds = 0.5;                    // from a request to its fill or no-fill
    double retrySeconds = 10.0;                  // wait after a no-fill before the next request
    double bannerIntervalSeconds = 30.0;         // one banner request per interval; 0 or less: none
    double interstitialCloseAfterSeconds = 3.0;  // a close control is offered after this long
    double rewardedCloseAfterSeconds = 0.0;      // offered at once; closing early forfeits
    // Fairness. An interstitial is held back (not ready) within this many seconds after the end of
    // the last full-screen ad, rewarded ones included; 0 or less: no cap.
    double fullScreenCapSeconds = 0.0;
    // Placements (the caller's name for the moment it asks, see setPlacement) that never get one.
    std::vector<std::string> quietPlacements;
};

class AdView {
public:
    explicit AdView(AdSize size) : size_(size) {}
    AdSize size() const { return size_; }

    AdEvent<AdView&, const AdMetaData&> onImpression;

private:
    AdSize size_;
};

// What a renderer needs to draw the full-screen ad overlay.
struct FullScreenAdState {
    bool showing = false;
    AdType type = AdType::None;
    AdNetwork network = AdNetwork::Unknown;
    std::string networkName;
    double length = 0.0;       // seconds
    double secondsLeft = 0.0;  // seconds
    bool closeOffered = false;
    bool personalised = false;
    bool childDirected = false;
};

class MediationManager {
public:
    MediationManager(std::shared_ptr<const Settings> settings, ServingMode mode, LocalAdNetwork network,
                     ManagerTimings timings);
    MediationManager(const MediationManager&) = delete;
    MediationManager& operator=(const MediationManager&) = delete;

    AdEvent<> onInterstitialClosed;
    AdEvent<const AdMetaData&> onInterstitialOpening;
    AdEvent<const AdMetaData&> onRewardedOpening;
    AdEvent<> onRewardedCompleted;
    AdEvent<> onRewardedClosed;

    AdView& getAdView(AdSize size);

    // Only Interstitial and Rewarded are ever ready. An interstitial held back (heldBack) is not.
    bool isAdReady(AdType type) const;
    // Why an interstitial asked for now would be held back, or empty: the placement is a quiet
    // one, or the frequency cap still runs. Rewarded ads, which the player asks for, never are.
    std::string heldBack(AdType type) const;
    // Names the moment of the next requests ("Pause", "Complete"...); empty: none in particular.
    void setPlacement(std::string placement) { placement_ = std::move(placement); }
    const std::string& placement() const { return placement_; }
    // False, and nothing happens, when the type is not ready or another ad is on screen.
    bool showAd(AdType type);

    // Ends the current full-screen ad if a close control is offered; false otherwise.
    bool close();
    FullScreenAdState fullScreenAd() const;

    // Advances every timer by real seconds; negative or non-finite values count as 0. Then,
    // when main-thread delivery is on, raises the events queued before this delivery began
    // (events that handlers cause meanwhile wait for the next tick).
    void tick(double unscaledDt);

    ServingMode servingMode() const { return mode_; }
    // The ad waiting in a type's slot, if one has loaded.
    std::optional<FilledAd> loadedAd(AdType type) const;
    int queuedEventCount() const { return static_cast<int>(queue_.size()); }

private:
    enum class Phase { Loading, Waiting, Ready, Idle };
    struct Slot {
        AdType type;
        Phase phase = Phase::Idle;
        double timer = 0.0;  // seconds to the end of Loading or Waiting
        std::optional<FilledAd> ad;
    };
    struct Current {
        AdType type;
        FilledAd ad;
        double secondsLeft = 0.0;
    };

    Slot* slotFor(AdType type);
    const Slot* slotFor(AdType type) const;
    void startLoading(Slot& slot);
    void finishTimer(Slot& slot);
    void bannerRequest();
    void endCurrent(bool completed);
    bool closeOffered() const;
    void emit(std::function<void()> raise);
    void advance(double dt);

    std::shared_ptr<const Settings> settings_;
    ServingMode mode_;
    LocalAdNetwork network_;
    ManagerTimings timings_;
    Slot interstitial_{AdType::Interstitial, Phase::Idle, 0.0, std::nullopt};
    Slot rewarded_{AdType::Rewarded, Phase::Idle, 0.0, std::nullopt};
    std::optional<Current> current_;
    double bannerTimer_ = 0.0;
    AdView banner_{AdSize::Banner};
    std::deque<std::function<void()>> queue_;
    double clock_ = 0.0;                 // real seconds ticked
    double lastFullScreenEnd_ = -1e300;  // clock_ when the last full-screen ad went
    std::string placement_;
};

}  // namespace ads
