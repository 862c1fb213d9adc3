#pragma once
// The file both analytics packages report into: one JSON object per line, flushed as soon as
// it is written, so a person (or a test) can read what was reported while the game runs.
// Safe to use from several threads; lines never interleave.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace analytics {

class EventsFile {
public:
    // <folder>/events.jsonl; the folder is made when the first line is written.
    explicit EventsFile(std::filesystem::path folder);
    ~EventsFile();
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    // The one writer for a folder, shared by every package that reports there.
    static std::shared_ptr<EventsFile> forFolder(const std::filesystem::path& folder);

    // Appends one line. A file that cannot be opened or written gives one error line (not one
    // per event) and the event is lost; the game goes on.
    void append(const nlohmann::ordered_json& line);

    const std::filesystem::path& path() const { return path_; }

private:
    bool openLocked();

    std::filesystem::path path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool reportedFailure_ = false;
};

// UTC time with milliseconds, "2024-05-01T12:34:56.789Z", for the "time" field of a line.
std::string utcTimestamp();

}  // namespace analytics
