#include "platform/ads/Mediation.h"

#include <utility>

#include "platform/ads/Inventory.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Log.h"
#include "platform/engine/RunState.h"

namespace ads {

namespace {
// The installed instance belongs to the run (the live engine), or to the process without one.
eng::RunSlot<Mediation*> sharedMediation{nullptr};
}  // namespace

std::shared_ptr<MediationManager> MediationManagerBuilder::initialize() {
    Mediation& m = *mediation_;
    if (m.manager_) return m.manager_;
    ServingDecision decision =
        decideServing(m.settings_->userConsent(), m.settings_->userCCPAStatus(), m.targeting_.userAge());
    eng::Log::info(decision.line);
    std::optional<Inventory> inventory;
    if (m.config_.inventoryPath.empty())
        eng::Log::error("ads: no inventory file was given; no ads will load");
    else
        inventory = loadInventory(m.config_.inventoryPath);
    // A bad inventory leaves a manager that never has an ad ready: shows are refused as
    // "not ready" and the game carries on.
    m.manager_ = std::make_shared<MediationManager>(
        m.settings_, decision.mode, LocalAdNetwork(inventory.value_or(Inventory{}), m.config_.seed),
        m.config_.timings);
    return m.manager_;
}

Mediation::Mediation(MediationConfig config) : config_(std::move(config)) {}

Mediation::~Mediation() {
    if (shared() == this) setShared(nullptr);
}

void Mediation::tick(double unscaledDt) {
    if (manager_) manager_->tick(unscaledDt);
}

FullScreenAdState Mediation::fullScreenAd() const {
    return manager_ ? manager_->fullScreenAd() : FullScreenAdState{};
}

bool Mediation::closeFullScreenAd() {
    return manager_ && manager_->close();
}

Mediation* Mediation::shared() {
    return sharedMediation.get();
}
void Mediation::setShared(Mediation* mediation) {
    sharedMediation.get() = mediation;
}

}  // namespace ads
