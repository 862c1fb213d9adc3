#pragma once
// The engine's part of the analytics layer: both packages for the run, reporting into
// <data folder>/analytics/events.jsonl, where the data folder is the settings file's folder
// (a temporary folder when the settings live in memory only). Installed as
// analytics::Analytics::shared() and analytics::Reporter::instance().
//
// Installation settings (eng::Config):
//   "analytics.dependencyStatus"  what the dependency check answers, by name ("Available",
//                                 "UnavailableMissing", ...); default "Available"
#include <filesystem>
#include <memory>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/Reporter.h"
#include "platform/engine/Engine.h"

namespace analytics {

class AnalyticsSystem : public eng::Subsystem {
public:
    AnalyticsSystem();  // configured from the live engine
    ~AnalyticsSystem() override;

    Analytics& analytics() { return *analytics_; }
    Reporter& reporter() { return *reporter_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Waits for dependency checks still running, so no continuation outlives the engine.
    void shutdown(eng::Engine& engine) override;

    static AnalyticsSystem& get() { return eng::engine().system<AnalyticsSystem>(); }
    static std::filesystem::path folderFor(const eng::Engine& engine);

private:
    std::filesystem::path folder_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Reporter> reporter_;
};

}  // namespace analytics
