/*
 * Builds the two analytics packages and publishes them for the run. The constructor settles the
 * folder, reads the configured dependency status, creates both packages and installs them as the
 * shared instances. Shutdown only waits for dependency checks; the packages themselves last until
 * the system is destroyed.
 */
#include "platform/analytics/AnalyticsSystem.h"

#include <unistd.h>

#include <string>

#include "platform/engine/Log.h"

namespace analytics {

namespace {
DependencyStatus statusFromConfig(const eng::Config& config) {
    const std::string name = config.getString("analytics.dependencyStatus", "Available");
    // Names are tried from 0 up to UnavailableOther, so a status numbered after it would never
    // match.
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        auto s = static_cast<DependencyStatus>(i);
        if (dependencyStatusName(s) == name) return s;
    }
    eng::Log::error("analytics: unknown dependency status \"" + name + "\"; using Available");
    return DependencyStatus::Available;
}
}  // namespace

std::filesystem::path AnalyticsSystem::folderFor(const eng::Engine& engine) {
    const std::filesystem::path& settings = engine.options().settingsFile;
    if (!settings.empty()) return settings.parent_path() / "analytics";
    // The run keeps nothing on disk, but a person may still want to read what was reported.
    return std::filesystem::temp_directory_path() / ("hunter-" + std::to_string(::getpid())) / "analytics";
}

AnalyticsSystem::AnalyticsSystem() : folder_(folderFor(eng::engine())) {
    AnalyticsConfig config;
    config.dependencyStatus = statusFromConfig(eng::engine().config());
    // Both packages get the same writer, so their lines pass through one lock and one file handle.
    auto file = EventsFile::forFolder(folder_);
    analytics_ = std::make_unique<Analytics>(file, config);
    reporter_ = std::make_unique<Reporter>(file);
    Analytics::setShared(analytics_.get());
    Reporter::setInstance(reporter_.get());
}

AnalyticsSystem::~AnalyticsSystem() = default;  // each package withdraws itself when it goes

void AnalyticsSystem::shutdown(eng::Engine&) {
    analytics_->waitForDependencyChecks();
}

}  // namespace analytics
