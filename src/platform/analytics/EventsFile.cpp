/*
 * Writes analytics events as lines of JSON to a file that is opened only when a line arrives.
 * Packages that report to the same folder get the same writer from forFolder(), and the file
 * closes when the last of them lets go. Each append() serialises its line first, then takes the
 * lock, has openLocked() supply the handle, and writes and flushes.
 */
#include "platform/analytics/EventsFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <system_error>

#include "platform/engine/Log.h"

namespace analytics {

EventsFile::EventsFile(std::filesystem::path folder) : path_(std::move(folder) / "events.jsonl") {}

EventsFile::~EventsFile() {
    if (file_) std::fclose(file_);
}

std::shared_ptr<EventsFile> EventsFile::forFolder(const std::filesystem::path& folder) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<EventsFile>> registry;
    std::error_code ec;
    // Different spellings of one folder must reach the same entry: "logs" and "./logs" get one
    // key. weakly_canonical also accepts a folder that does not exist yet.
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) key = folder.lexically_normal();
    std::lock_guard lock(registryMutex);
    std::weak_ptr<EventsFile>& slot = registry[key];
    // Entries are weak, so the registry keeps no file open by itself; an expired entry is simply
    // refilled.
    if (auto existing = slot.lock()) return existing;
    auto made = std::make_shared<EventsFile>(folder);
    slot = made;
    return made;
}

// Call with mutex_ held: it changes file_ and reportedFailure_.
bool EventsFile::openLocked() {
    if (file_) return true;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (!ec) file_ = std::fopen(path_.c_str(), "ab");
    if (file_) {
        reportedFailure_ = false;
        return true;
    }
    // Consecutive failed opens log at most once; the flag is cleared only by an open that
    // succeeds.
    if (!reportedFailure_) {
        reportedFailure_ = true;
        // errno means something here only if the folder step succeeded, since fopen is skipped
        // otherwise.
        std::string why = ec ? ec.message() : std::strerror(errno);
        eng::Log::error("analytics: cannot open " + path_.string() + ": " + why +
                        "; events are not recorded");
    }
    return false;
}

void EventsFile::append(const nlohmann::ordered_json& line) {
    // Replace rather than throw on text that is not UTF-8: an odd event name must not take
    // the game down.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(mutex_);
    if (!openLocked()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        if (!reportedFailure_) {
            reportedFailure_ = true;
            eng::Log::error("analytics: cannot write " + path_.string() + ": " + std::strerror(errno));
        }
        std::fclose(file_);
        file_ = nullptr;  // try a fresh open on the next event
    }
}

std::string utcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds: a count ending in 6789 gives 789.
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return buffer;
}

}  // namespace analytics
