#pragma once
// The persistent settings store: the player's progress as int, float and string values by key,
// kept in one small JSON file in the data folder.
//
// Rules the game relies on:
//  - A key holds one kind of value. Writing a key with another kind replaces the old value;
//    reading a key with another kind than it holds returns the given default, as for a missing key.
//  - Writing the value a key already holds (bit for bit, for floats) changes nothing and does not
//    make the store dirty.
//  - Nothing reaches the disk until save() or saveIfDirty(). The engine calls saveIfDirty() at the
//    end of every frame and at exit; the destructor does not write.
//  - A write replaces the file atomically (temporary file in the same folder, fsync, rename, fsync
//    of the folder): after save() returns true, the values survive a crash or a power cut, and the
//    file on disk is always one complete earlier or later version, never a mix.
//  - A damaged file (unreadable, not JSON, wrong shape or types, unknown format version) is moved
//    aside as "<file>.damaged-<UTC time>" with one error line naming both paths, and the store
//    starts from defaults, whatever the file holds (any size, any nesting). Unknown extra top-level
//    fields of a valid file are kept and written back byte for byte, so that a newer version's
//    additions survive a round trip; deleteAll() leaves them alone. One nested more than 64 levels
//    deep is dropped with one error line and the rest of the file is kept.
//  - A save never writes a file that the next start would refuse: one that would be larger than
//    the read limit (16 MiB) drops the unknown fields first, with one error line, and otherwise
//    fails like a full disk.
//  - A failed write logs one error line (not one per frame while it keeps failing), keeps every
//    value in memory and stays dirty. saveIfDirty() tries again once a value changes; save() always
//    tries.
//  - Strings are stored as UTF-8; bytes that are not valid UTF-8 are written as U+FFFD.
//
// Main thread only, like the rest of the engine.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class Settings {
public:
    static constexpr std::string_view fileName = "settings.json";
    static constexpr int formatVersion = 1;

    // A store that lives for this run only: save() has nothing to write and reports success.
    Settings();
    // Loads `file` (a missing file is a fresh store). `file` is normally dataDir / fileName.
    explicit Settings(std::filesystem::path file);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    Settings(Settings&&) = default;
    Settings& operator=(Settings&&) = default;
    ~Settings() = default;

    const std::filesystem::path& path() const { return path_; }

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool has(std::string_view key) const;  // of any kind
    std::size_t size() const { return values_.size(); }
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes now, changed or not. True when the current values are on storage.
    bool save();
    // Writes only when something changed since the last write (and, after a failed write, only
    // once something changed again). True when the current values are on storage.
    bool saveIfDirty();
    // True while the values in memory differ from the last completed write.
    bool dirty() const { return dirty_; }

private:
    using Value = std::variant<int, float, std::string>;

    void set(std::string_view key, Value value);
    void load();
    void moveAside(const std::string& reason);
    bool writeFile(const std::string& text);
    std::string documentText(bool withExtras) const;
    void removeStaleTemporaries();

    std::filesystem::path path_;
    std::map<std::string, Value, std::less<>> values_;
    // Unknown top-level fields by name, each as its "name": value text, written back byte for byte.
    std::vector<std::pair<std::string, std::string>> extras_;
    bool dirty_ = false;
    bool retryBlocked_ = false;  // a write failed; wait for a change before saveIfDirty tries again
    bool failing_ = false;       // the last write failed and said so; stay quiet until one succeeds
};

}  // namespace eng
