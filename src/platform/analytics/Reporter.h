#pragma once
// The second analytics package: events by name, alone or with a JSON text of parameters.
// Each event becomes one line of the events file:
//
//   {"package":"reporter","event":"Level Start","time":"...","params":{"name":"level","data":3}}
//
// The parameter text must be a JSON object. One that is not (bad JSON, or a list, number...)
// gives one error line and the event is still recorded, with the text unchanged under
// "params_raw" in place of "params": what the game sent is never lost.
// Safe to call from any thread.
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/analytics/EventsFile.h"

namespace analytics {

class Reporter {
public:
    explicit Reporter(const std::filesystem::path& folder);
    explicit Reporter(std::shared_ptr<EventsFile> file);
    ~Reporter();
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    void reportEvent(std::string_view name);
    void reportEvent(std::string_view name, std::string_view jsonParameters);

    const std::filesystem::path& eventsPath() const { return file_->path(); }

    // The run's instance of the package, installed by whoever owns it (the engine's system); may
    // be null. It belongs to the live engine, so each engine has its own; with no engine, to the
    // process.
    static Reporter* instance();
    static void setInstance(Reporter* reporter);

private:
    std::shared_ptr<EventsFile> file_;
};

}  // namespace analytics
