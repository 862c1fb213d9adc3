/*
 * Turns event names and optional JSON parameters into lines for an EventsFile. Both reportEvent()
 * overloads start from baseLine() and leave locking and write errors to the file. The installed
 * instance is a plain pointer that owns nothing, so the destructor has to withdraw it.
 */
#include "platform/analytics/Reporter.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/RunState.h"

namespace analytics {

namespace {
// The installed instance belongs to the run (the live engine), or to the process without one.
eng::RunSlot<Reporter*> sharedReporter{nullptr};

nlohmann::ordered_json baseLine(std::string_view name) {
    // ordered_json keeps insertion order, so these fields lead the line and the parameters follow.
    nlohmann::ordered_json line;
    line["package"] = "reporter";
    line["event"] = std::string(name);
    line["time"] = utcTimestamp();
    return line;
}
}  // namespace

Reporter::Reporter(const std::filesystem::path& folder) : file_(EventsFile::forFolder(folder)) {}
Reporter::Reporter(std::shared_ptr<EventsFile> file) : file_(std::move(file)) {}

Reporter::~Reporter() {
    // If another Reporter has been installed since, it must stay installed.
    if (instance() == this) setInstance(nullptr);
}

void Reporter::reportEvent(std::string_view name) {
    file_->append(baseLine(name));
}

void Reporter::reportEvent(std::string_view name, std::string_view jsonParameters) {
    nlohmann::ordered_json line = baseLine(name);
    nlohmann::ordered_json params =
        nlohmann::ordered_json::parse(jsonParameters, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, bad JSON yields a discarded value, while a text such as [1,2] parses
    // but is no object; both end up in the raw branch.
    if (!params.is_discarded() && params.is_object()) {
        line["params"] = std::move(params);
    } else {
        eng::Log::error("analytics: event \"" + std::string(name) +
                        "\" has parameters that are not a JSON object; kept as raw text");
        line["params_raw"] = std::string(jsonParameters);
    }
    file_->append(line);
}

Reporter* Reporter::instance() {
    return sharedReporter.get();
}
void Reporter::setInstance(Reporter* reporter) {
    sharedReporter.get() = reporter;
}

}  // namespace analytics
