/*
 * Turns named events into JSON lines with a session number, and runs dependency checks on threads
 * of their own. logEvent() drops the event if collection is off, otherwise builds the parameters,
 * then picks the session and appends the line under mutex_. The checks use a separate lock and
 * thread list, which waitForDependencyChecks() drains, also on destruction.
 */
#include "platform/analytics/Analytics.h"

#include <utility>

#include "platform/engine/RunState.h"

namespace analytics {

namespace {
// The installed instance belongs to the run (the live engine), or to the process without one.
eng::RunSlot<Analytics*> sharedAnalytics{nullptr};
}  // namespace

std::string dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached just for a value outside the enumerators; with no default case, compilers can warn
    // when a new one is not handled.
    return "UnavailableOther";
}

Analytics::Analytics(const std::filesystem::path& folder, AnalyticsConfig config)
    : Analytics(EventsFile::forFolder(folder), std::move(config)) {}

// The later members read config_, not the moved-from parameter, which relies on config_ being
// declared before them.
Analytics::Analytics(std::shared_ptr<EventsFile> file, AnalyticsConfig config)
    : file_(std::move(file)),
      config_(std::move(config)),
      collection_(config_.collectionEnabledByDefault),
      sessionTimeout_(config_.sessionTimeout) {}

Analytics::~Analytics() {
    // Waits while the members still exist, since a continuation may use this instance.
    waitForDependencyChecks();
    if (shared() == this) setShared(nullptr);
}

void Analytics::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    DependencyStatus status = config_.dependencyStatus;
    // Held until the new thread is in the list, so a continuation that waits at once can find its
    // own entry there.
    std::lock_guard lock(checksMutex_);
    checks_.emplace_back([status, continuation = std::move(continuation)] {
        if (continuation) continuation(status);
    });
}

void Analytics::waitForDependencyChecks() {
    // A continuation may start another check, so take the list until it stays empty.
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(checksMutex_);
            // Taking the list out lets the joins run without checksMutex_; holding it would
            // deadlock with a continuation that starts another check.
            running.swap(checks_);
        }
        if (running.empty()) return;
        for (std::thread& t : running) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();  // called from a continuation: it cannot wait for itself
            else
                t.join();
        }
    }
}

void Analytics::setAnalyticsCollectionEnabled(bool enabled) {
    collection_.store(enabled);
}

void Analytics::setSessionTimeoutDuration(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    sessionTimeout_ = timeout;
}

std::chrono::milliseconds Analytics::sessionTimeoutDuration() const {
    std::lock_guard lock(mutex_);
    return sessionTimeout_;
}

std::chrono::steady_clock::time_point Analytics::now() const {
    return config_.clock ? config_.clock() : std::chrono::steady_clock::now();
}

void Analytics::logEvent(std::string_view name) {
    logEvent(name, {});
}

void Analytics::logEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!collection_.load()) return;
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const Parameter& p : parameters) {
        nlohmann::ordered_json entry;
        entry["name"] = p.name;
        if (auto* text = std::get_if<std::string>(&p.value))
            entry["value"] = *text;
        else
            entry["value"] = std::get<double>(p.value);
        params.push_back(std::move(entry));
    }
    std::lock_guard lock(mutex_);
    auto t = now();
    // Idle time counts from the last collected event, not from the session's start. With a 30
    // minute time-out, events at minutes 0, 20 and 55 get sessions 1, 1 and 2, as the last gap is
    // 35. The first event opens session 1 whatever the clock says.
    if (!anyEvent_ || t - lastEvent_ >= sessionTimeout_) ++session_;
    anyEvent_ = true;
    lastEvent_ = t;
    nlohmann::ordered_json line;
    line["package"] = "analytics";
    line["event"] = std::string(name);
    line["session"] = session_;
    line["time"] = utcTimestamp();
    line["params"] = std::move(params);
    // Written under the lock so that lines keep the order of their session numbers.
    file_->append(line);
}

Analytics* Analytics::shared() {
    return sharedAnalytics.get();
}
void Analytics::setShared(Analytics* analytics) {
    sharedAnalytics.get() = analytics;
}

}  // namespace analytics
