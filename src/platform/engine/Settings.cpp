#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/engine/Log.h"

namespace eng {

namespace fs = std::filesystem;
using json = nlohmann::json;

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the store holds 32-bit ints and floats");

namespace {

// The store is a few kilobytes; anything far larger is not ours and is not read into memory.
constexpr off_t maxFileSize = 16 << 20;

std::string errorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Reads the whole file. Returns 0, or an errno value (ENOENT when there is no file).
int readWhole(const fs::path& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EISDIR;
    } else if (st.st_size > maxFileSize) {
        err = EFBIG;
    } else {
        out.clear();
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = errno;
                break;
            }
            if (n == 0) break;
            out.append(buf, static_cast<std::size_t>(n));
            if (out.size() > static_cast<std::size_t>(maxFileSize)) {
                err = EFBIG;
                break;
            }
        }
    }
    ::close(fd);
    return err;
}

// Some file systems cannot sync a folder and say EINVAL; there is nothing more to do there.
int syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

fs::path folderOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// JSON has no NaN or infinities; they are spelled as strings so that no float value can make the
// file unreadable.
json floatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);  // exact; the shortest double text reads back to the same float
}

bool floatFromJson(const json& j, float& out) {
    if (j.is_number()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan")
            out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "inf")
            out = std::numeric_limits<float>::infinity();
        else if (s == "-inf")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
        return true;
    }
    return false;
}

bool intFromJson(const json& j, int& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string dumpJson(const json& j, int indent) {
    // Replacing bad UTF-8 instead of throwing: a stray byte in a string must never stop a save.
    return j.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace

Settings::Settings() = default;

Settings::Settings(fs::path file) : path_(std::move(file)) {
    load();
}

namespace {
template <class T>
const T* find(const auto& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
// Bit for bit for floats: NaN equals itself here, and 0 and -0 differ, as they do on disk.
bool sameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}
}  // namespace

int Settings::getInt(std::string_view key, int def) const {
    const int* v = find<int>(values_, key);
    return v ? *v : def;
}

float Settings::getFloat(std::string_view key, float def) const {
    const float* v = find<float>(values_, key);
    return v ? *v : def;
}

std::string Settings::getString(std::string_view key, std::string_view def) const {
    const std::string* v = find<std::string>(values_, key);
    return v ? *v : std::string(def);
}

void Settings::setInt(std::string_view key, int value) {
    set(key, value);
}
void Settings::setFloat(std::string_view key, float value) {
    set(key, value);
}
void Settings::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

bool Settings::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    dirty_ = true;
    retryBlocked_ = false;
}

void Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    retryBlocked_ = false;
}

void Settings::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    retryBlocked_ = false;
}

bool Settings::saveIfDirty() {
    if (!dirty_) return true;
    if (retryBlocked_) return false;
    return save();
}

bool Settings::save() {
    if (path_.empty()) {
        dirty_ = false;
        retryBlocked_ = false;
        return true;
    }

    json doc = extras_.empty() ? json::object() : json::parse(extras_);
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            ints[key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            floats[key] = floatToJson(*f);
        else
            strings[key] = std::get<std::string>(value);
    }
    doc["format"] = formatVersion;
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    doc["strings"] = std::move(strings);

    if (!writeFile(dumpJson(doc, 2) + "\n")) {
        retryBlocked_ = true;
        return false;
    }
    if (failing_) Log::info(fmt::format("settings saved to \"{}\" again", path_.string()));
    failing_ = false;
    dirty_ = false;
    retryBlocked_ = false;
    return true;
}

bool Settings::writeFile(const std::string& text) {
    auto fail = [this](std::string_view step, int err) {
        // One line per run of failures: a frame loop retrying into a full disk must not flood the log.
        if (!failing_)
            Log::error(
                fmt::format("cannot save settings to \"{}\": {} failed: {}; the values are kept in memory",
                            path_.string(), step, errorText(err)));
        failing_ = true;
        return false;
    };

    // The temporary name carries the process id so that a later start can tell a leftover of a
    // dead process from a write in progress.
    static std::atomic<unsigned> sequence{0};
    fs::path tmp = path_;
    tmp += fmt::format(".tmp-{}-{}", ::getpid(), sequence++);

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {  // left by an earlier process that had our id
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return fail("creating the temporary file", errno);

    auto abandon = [&](std::string_view step, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return fail(step, err);
    };

    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("writing", errno);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("fsync", errno);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("closing", errno);
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return abandon("renaming into place", errno);
    // Without this the rename itself may not survive a power cut.
    if (int err = syncFolder(folderOf(path_))) return fail("fsync of the folder", err);
    return true;
}

void Settings::load() {
    removeStaleTemporaries();

    std::string text;
    int err = readWhole(path_, text);
    if (err == ENOENT || err == ENOTDIR) return;  // a fresh store
    if (err) return moveAside(fmt::format("cannot read it: {}", errorText(err)));

    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return moveAside(fmt::format("not valid JSON: {}", e.what()));
    }
    if (!doc.is_object()) return moveAside("not a JSON object");

    auto format = doc.find("format");
    if (format == doc.end()) return moveAside("no format version");
    if (!format->is_number_integer() || format->get<std::int64_t>() != formatVersion)
        return moveAside(fmt::format("unknown format version {}", dumpJson(*format, -1)));

    // Everything is checked before anything is taken: a damaged file is never half-loaded.
    std::map<std::string, Value, std::less<>> values;
    json extras = json::object();
    for (const auto& [name, section] : doc.items()) {
        if (name == "format") continue;
        if (name != "ints" && name != "floats" && name != "strings") {
            extras[name] = section;
            continue;
        }
        if (!section.is_object()) return moveAside(fmt::format("\"{}\" is not an object", name));
        for (const auto& [key, j] : section.items()) {
            Value value;
            if (name == "ints") {
                int i = 0;
                if (!intFromJson(j, i))
                    return moveAside(fmt::format("\"{}\" in \"ints\" is not a 32-bit integer", key));
                value = i;
            } else if (name == "floats") {
                float f = 0;
                if (!floatFromJson(j, f))
                    return moveAside(fmt::format("\"{}\" in \"floats\" is not a 32-bit float", key));
                value = f;
            } else {
                if (!j.is_string())
                    return moveAside(fmt::format("\"{}\" in \"strings\" is not a string", key));
                value = j.get<std::string>();
            }
            if (!values.emplace(key, std::move(value)).second)
                return moveAside(fmt::format("\"{}\" holds more than one kind of value", key));
        }
    }
    values_ = std::move(values);
    extras_ = extras.empty() ? std::string() : dumpJson(extras, -1);
}

void Settings::moveAside(const std::string& reason) {
    fs::path aside = path_;
    aside += ".damaged-" + utcStamp();
    fs::path base = aside;
    struct stat st {};
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) {
        aside = base;
        aside += fmt::format("-{}", n);
    }
    int err = ::rename(path_.c_str(), aside.c_str()) == 0 ? 0 : errno;
    if (err == 0) {
        syncFolder(folderOf(path_));
        Log::error(
            fmt::format("settings file \"{}\" is damaged ({}); moved it to \"{}\" and starting from defaults",
                        path_.string(), reason, aside.string()));
    } else {
        Log::error(
            fmt::format("settings file \"{}\" is damaged ({}) and could not be moved to \"{}\": {}; starting "
                        "from defaults",
                        path_.string(), reason, aside.string(), errorText(err)));
    }
}

void Settings::removeStaleTemporaries() {
    const std::string prefix = path_.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        pid_t pid = 0;
        auto [ptr, parseErr] = std::from_chars(first, last, pid);
        if (parseErr != std::errc() || ptr == last || *ptr != '-' || pid <= 0) continue;
        // This process has no write in progress while it loads; another live process may have.
        bool dead = pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
        if (dead) {
            std::error_code removeErr;
            fs::remove(it->path(), removeErr);
        }
    }
}

}  // namespace eng
