#pragma once
// The ad-mediation layer as the game sees it: settings and targeting first, then one manager
// built from a builder. The engine owns one Mediation, ticks it every frame with unscaled time
// and lets the window draw its full-screen ad from fullScreenAd().
//
//   ads::Mediation& m = *ads::Mediation::shared();
//   m.settings().setUserConsent(ads::ConsentStatus::Accepted);
//   m.targetingOptions().setUserAge(20);
//   m.settings().setInvokeEventsOnMainThread(true);
//   std::shared_ptr<ads::MediationManager> manager = m.getManagerBuilder().initialize();
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/ads/AdSettings.h"
#include "platform/ads/MediationManager.h"

namespace ads {

struct MediationConfig {
    std::filesystem::path inventoryPath;  // e.g. <assets>/ads/inventory.json
    uint64_t seed = 1;                    // the layer's own generator; the game's is not touched
    ManagerTimings timings;
};

class Mediation;

class MediationManagerBuilder {
public:
    // Builds the manager on the first call, from the settings and targeting as they stand:
    // the serving mode is fixed then, one information line says which it is, the inventory is
    // read and the first loads start. Later calls return the same manager and change nothing.
    std::shared_ptr<MediationManager> initialize();

private:
    friend class Mediation;
    explicit MediationManagerBuilder(Mediation& mediation) : mediation_(&mediation) {}
    Mediation* mediation_;
};

class Mediation {
public:
    explicit Mediation(MediationConfig config);
    ~Mediation();
    Mediation(const Mediation&) = delete;
    Mediation& operator=(const Mediation&) = delete;

    Settings& settings() { return *settings_; }
    TargetingOptions& targetingOptions() { return targeting_; }
    MediationManagerBuilder getManagerBuilder() { return MediationManagerBuilder(*this); }

    // Empty until the builder has initialised it.
    std::shared_ptr<MediationManager> manager() const { return manager_; }

    // Called by the engine every frame with unscaled seconds; does nothing before initialisation.
    void tick(double unscaledDt);

    // For the window's overlay: what is on screen, and the close control.
    FullScreenAdState fullScreenAd() const;
    bool closeFullScreenAd();

    // The run's layer, installed by whoever owns it (the engine's system); may be null. It
    // belongs to the live engine, so each engine has its own; with no engine, to the process.
    static Mediation* shared();
    static void setShared(Mediation* mediation);

private:
    friend class MediationManagerBuilder;
    MediationConfig config_;
    std::shared_ptr<Settings> settings_ = std::make_shared<Settings>();
    TargetingOptions targeting_;
    std::shared_ptr<MediationManager> manager_;
};

}  // namespace ads
