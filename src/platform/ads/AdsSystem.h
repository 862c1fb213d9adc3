#pragma once
// The engine's part of the ad layer: one Mediation for the run, ticked every frame with unscaled
// time (a mission that stops game time must not stall its ad) and published as
// ads::Mediation::shared(), which the ad overlay (AdOverlay.h) shows in the window.
//
// Installation settings (eng::Config), read when the system is first used:
//   "ads.inventory"      inventory file; empty: <assets>/ads/inventory.json
//   "ads.seed"           seed of the layer's own generator (default 1)
//   "ads.loadSeconds"    seconds from a request to its fill or no-fill (default 0.5)
//   "ads.retrySeconds"   wait after a no-fill (default 10)
//   "ads.bannerInterval" seconds between banner requests; 0 or less: no banners (default 30)
//   "ads.fullScreenCap"  seconds after a full-screen ad before an interstitial may show (default 180)
//   "ads.quietPlacements" comma-separated placements that never get an interstitial
//                        (default "Pause,Menu,Exit,Rate")
#include <memory>

#include "platform/ads/Mediation.h"
#include "platform/engine/Engine.h"

namespace ads {

class AdsSystem : public eng::Subsystem {
public:
    static constexpr double kDefaultFullScreenCap = 180.0;
    static constexpr const char* kDefaultQuietPlacements = "Pause,Menu,Exit,Rate";

    AdsSystem();  // configured from the live engine
    ~AdsSystem() override;

    Mediation& mediation() { return *mediation_; }

    void beginFrame(eng::Engine& engine) override;

    // The live engine's ad system, made on first use.
    static AdsSystem& get() { return eng::engine().system<AdsSystem>(); }
    // What the system reads from the engine's options and config.
    static MediationConfig configFor(eng::Engine& engine);

private:
    std::unique_ptr<Mediation> mediation_;
};

}  // namespace ads
