#pragma once
// The analytics package: events by name with typed parameters, a collection switch, an idle
// time-out that splits use into sessions, and an asynchronous dependency check. Each collected
// event becomes one line of the events file:
//
//   {"package":"analytics","event":"ad_impression","session":1,"time":"...",
//    "params":[{"name":"ad_platform","value":"VUM"}, ..., {"name":"value","value":0.00225}]}
//
// Parameters stay a list, in the order given, so the file shows exactly what was sent.
// Every operation may be called from any thread (the dependency check's continuation runs on
// the check's own thread).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/analytics/EventsFile.h"

namespace analytics {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The enumerator's own name: "Available", "UnavailableMissing", ...
std::string dependencyStatusName(DependencyStatus status);

// The service's published names for its standard ad-impression event.
inline constexpr std::string_view kEventAdImpression = "ad_impression";
inline constexpr std::string_view kParameterAdPlatform = "ad_platform";
inline constexpr std::string_view kParameterAdFormat = "ad_format";
inline constexpr std::string_view kParameterAdSource = "ad_source";
inline constexpr std::string_view kParameterCurrency = "currency";
inline constexpr std::string_view kParameterValue = "value";

// One event parameter: a name with a text or a double value.
struct Parameter {
    Parameter(std::string_view name, std::string_view text) : name(name), value(std::string(text)) {}
    Parameter(std::string_view name, const char* text) : name(name), value(std::string(text ? text : "")) {}
    Parameter(std::string_view name, const std::string& text) : name(name), value(text) {}
    Parameter(std::string_view name, double number) : name(name), value(number) {}
    Parameter(std::string_view name, int number) : name(name), value(static_cast<double>(number)) {}

    std::string name;
    std::variant<std::string, double> value;
};

struct AnalyticsConfig {
    // What the dependency check answers; anything but Available exercises the failure path.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // Collection is on until switched off, as with the service itself.
    bool collectionEnabledByDefault = true;
    std::chrono::milliseconds sessionTimeout = std::chrono::minutes(30);
    // Source of idle time; empty means the steady clock. Tests drive their own.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

class Analytics {
public:
    explicit Analytics(const std::filesystem::path& folder, AnalyticsConfig config = {});
    Analytics(std::shared_ptr<EventsFile> file, AnalyticsConfig config = {});
    ~Analytics();  // waits for dependency checks still running
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Runs the check on a thread of its own and calls `continuation` there with the status.
    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    // Blocks until every check started so far has run its continuation.
    void waitForDependencyChecks();

    // Events logged while collection is off are dropped.
    void setAnalyticsCollectionEnabled(bool enabled);
    bool analyticsCollectionEnabled() const { return collection_.load(); }

    // Idle time after which the next event opens a new session.
    void setSessionTimeoutDuration(std::chrono::milliseconds timeout);
    std::chrono::milliseconds sessionTimeoutDuration() const;

    void logEvent(std::string_view name);
    void logEvent(std::string_view name, const std::vector<Parameter>& parameters);

    const std::filesystem::path& eventsPath() const { return file_->path(); }

    // The run's package, installed by whoever owns it (the engine's system); may be null. It
    // belongs to the live engine, so each engine has its own; with no engine, to the process.
    static Analytics* shared();
    static void setShared(Analytics* analytics);

private:
    std::chrono::steady_clock::time_point now() const;

    std::shared_ptr<EventsFile> file_;
    AnalyticsConfig config_;
    std::atomic<bool> collection_;

    mutable std::mutex mutex_;  // guards the session state below and orders the lines
    std::chrono::milliseconds sessionTimeout_;
    int session_ = 0;
    bool anyEvent_ = false;
    std::chrono::steady_clock::time_point lastEvent_{};

    std::mutex checksMutex_;
    std::vector<std::thread> checks_;
};

}  // namespace analytics
