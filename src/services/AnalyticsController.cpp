#include "services/AnalyticsController.h"

#include <chrono>
#include <vector>

#include "platform/analytics/AnalyticsSystem.h"
#include "platform/engine/Log.h"

namespace game {

void AnalyticsController::bind(eng::Binder<AnalyticsController>& b) {
    b.method("SendEvent",
             static_cast<void (AnalyticsController::*)(const std::string&)>(&AnalyticsController::SendEvent));
}

void AnalyticsController::awake() {
    if (!singleton) {
        singleton = this;
        eng::dontDestroyOnLoad(&gameObject());
        // Made now rather than at the first report: a report can arrive from inside the frame
        // start of another engine system, where a new system must not be added.
        analytics::AnalyticsSystem::get();
    } else if (singleton.get() != this) {
        eng::destroy(&gameObject());
    }
}

void AnalyticsController::start() {
    if (singleton.get() != this) return;
    analytics::Analytics* package = &analytics::AnalyticsSystem::get().analytics();
    // The continuation runs on the check's own thread: it touches only the package and the log.
    // The engine's analytics system waits for it before the package goes.
    package->checkAndFixDependenciesAsync([package](analytics::DependencyStatus status) {
        const std::string name = analytics::dependencyStatusName(status);
        if (status == analytics::DependencyStatus::Available) {
            package->setAnalyticsCollectionEnabled(true);
            package->setSessionTimeoutDuration(std::chrono::hours(0) + std::chrono::minutes(5) +
                                               std::chrono::seconds(0));
            eng::Log::info("Analytics initialized successfully: " + name);
        } else {
            eng::Log::info("Analytics initialization failed: " + name);
        }
    });
}

void AnalyticsController::HandleAdRevenueEvent(const AdRevenueEvent& e) {
    auto* system = eng::engine().findSystem<analytics::AnalyticsSystem>();
    if (!system) return;
    namespace a = analytics;
    std::vector<a::Parameter> parameters{
        {a::kParameterAdPlatform, e.Platform}, {a::kParameterAdFormat, e.Format},
        {a::kParameterAdSource, e.Network},    {a::kParameterCurrency, e.Currency},
        {a::kParameterValue, e.Value},
    };
    system->analytics().logEvent(a::kEventAdImpression, parameters);
    parameters.clear();
    parameters.emplace_back(a::kParameterValue, e.Value);
    parameters.emplace_back(a::kParameterCurrency, e.Currency);
    system->analytics().logEvent("ad_vum", parameters);
}

void AnalyticsController::SendEvent(const std::string& eventText) {
    auto& system = analytics::AnalyticsSystem::get();
    system.analytics().logEvent(RemoveSpaces(eventText));
    system.reporter().reportEvent(eventText);
}

void AnalyticsController::SendEvent(const std::string& eventText, const SendDataPare& pare) {
    auto& system = analytics::AnalyticsSystem::get();
    system.analytics().logEvent(RemoveSpaces(eventText), {analytics::Parameter(pare.name, pare.data.text())});
    system.reporter().reportEvent(eventText, eng::recordToJson(pare));
}

std::string AnalyticsController::RemoveSpaces(const std::string& str) {
    std::string out = str;
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

}  // namespace game
