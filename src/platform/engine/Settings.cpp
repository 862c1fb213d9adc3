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
#include <vector>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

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
    // O_NONBLOCK: a FIFO in place of the file must not hang the start; it is then no regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// One of our sections, pretty-printed to sit one level in.
std::string indented(const json& section) {
    std::string out;
    for (char c : dumpJson(section, 2)) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

// Unknown fields nested deeper than this are dropped rather than carried on.
constexpr int maxExtraDepth = 64;

// Accepts or refuses the whole text, with the parser's reason. Builds nothing.
class Validator {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        error = jsonErrorText(e);
        return false;
    }
    std::string error;
};

bool validJson(std::string_view text, std::string& error) {
    Validator v;
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &v);
    } catch (const std::exception& e) {
        v.error = jsonErrorText(e);
    }
    if (!ok) error = v.error.empty() ? "cannot be parsed" : v.error;
    return ok;
}

struct Member {
    std::string_view key;    // the name as written, quotes and escapes included
    std::string_view value;  // the value as written
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

// From an opening quote to just past its closing one; npos when there is none.
std::size_t skipString(std::string_view t, std::size_t i) {
    if (i >= t.size() || t[i] != '"') return std::string_view::npos;
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

std::size_t skipValue(std::string_view t, std::size_t i) {
    if (i >= t.size()) return std::string_view::npos;
    if (t[i] == '"') return skipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        std::size_t depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = skipString(t, i);
                if (i == std::string_view::npos) return i;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return std::string_view::npos;
    }
    while (i < t.size() && !isSpace(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
    return i;
}

// The members of the top-level object of a text that already passed validJson, as spans of it.
// False when the top level is not an object.
bool topLevelMembers(std::string_view t, std::vector<Member>& out) {
    std::size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // the parser skips a byte-order mark too
    i = skipSpace(t, i);
    if (i >= t.size() || t[i] != '{') return false;
    i = skipSpace(t, i + 1);
    if (i < t.size() && t[i] == '}') return true;
    for (;;) {
        const std::size_t k0 = i;
        i = skipString(t, i);
        if (i == std::string_view::npos) return false;
        const std::string_view key = t.substr(k0, i - k0);
        i = skipSpace(t, i);
        if (i >= t.size() || t[i] != ':') return false;
        i = skipSpace(t, i + 1);
        const std::size_t v0 = i;
        i = skipValue(t, i);
        if (i == std::string_view::npos || i == v0) return false;
        out.push_back(Member{key, t.substr(v0, i - v0)});
        i = skipSpace(t, i);
        if (i < t.size() && t[i] == ',') {
            i = skipSpace(t, i + 1);
            continue;
        }
        return i < t.size() && t[i] == '}';
    }
}

bool decodeKey(std::string_view raw, std::string& out) {
    json j;
    std::string ignored;
    if (!parseJsonText(raw, j, ignored, 0) || !j.is_string()) return false;
    out = j.get<std::string>();
    return true;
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

    std::string text = documentText(true);
    // Never write what the next start would refuse to read: that would set all progress aside.
    if (text.size() > static_cast<std::size_t>(maxFileSize) && !extras_.empty()) {
        Log::error(fmt::format("settings file \"{}\": the unknown fields it carried would make it larger than "
                               "{} bytes; they are dropped",
                               path_.string(), maxFileSize));
        extras_.clear();
        text = documentText(true);
    }
    if (text.size() > static_cast<std::size_t>(maxFileSize)) {
        if (!failing_)
            Log::error(fmt::format("cannot save settings to \"{}\": the values take {} bytes, more than the {} a "
                                   "settings file may hold; the values are kept in memory",
                                   path_.string(), text.size(), maxFileSize));
        failing_ = true;
        retryBlocked_ = true;
        return false;
    }
    if (!writeFile(text)) {
        retryBlocked_ = true;
        return false;
    }
    if (failing_) Log::info(fmt::format("settings saved to \"{}\" again", path_.string()));
    failing_ = false;
    dirty_ = false;
    retryBlocked_ = false;
    return true;
}

std::string Settings::documentText(bool withExtras) const {
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            ints[key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            floats[key] = floatToJson(*f);
        else
            strings[key] = std::get<std::string>(value);
    }
    // Our sections are one level of scalars, so pretty-printing them stays linear in their size.
    std::string text = fmt::format("{{\n  \"format\": {},\n  \"ints\": {},\n  \"floats\": {},\n  \"strings\": {}",
                                   formatVersion, indented(ints), indented(floats), indented(strings));
    // Unknown fields go back exactly as they were read: re-indenting a deeply nested one would
    // multiply its size with every save.
    if (withExtras)
        for (const auto& [key, raw] : extras_) text += ",\n  " + raw;
    text += "\n}\n";
    return text;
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

    // The whole text is checked first without building anything: the parser behind this walks the
    // nesting with a heap stack, so no depth can exhaust the call stack.
    std::string syntax;
    if (!validJson(text, syntax)) return moveAside(fmt::format("not valid JSON: {}", syntax));
    std::vector<Member> members;
    if (!topLevelMembers(text, members)) return moveAside("not a JSON object");

    // Everything is checked before anything is taken: a damaged file is never half-loaded.
    std::map<std::string, Value, std::less<>> values;
    std::vector<std::pair<std::string, std::string>> extras;
    std::vector<std::string> dropped;
    bool haveFormat = false;
    std::map<std::string, json> sections;  // the last of each name counts, as for any JSON reader
    for (const Member& m : members) {
        std::string name;
        if (!decodeKey(m.key, name)) return moveAside("a field name cannot be read");
        const bool ours = name == "format" || name == "ints" || name == "floats" || name == "strings";
        if (!ours) {
            std::erase_if(extras, [&](const auto& e) { return e.first == name; });
            std::erase(dropped, name);
            if (jsonNestingDepth(m.value) > maxExtraDepth) {
                dropped.push_back(name);
                continue;
            }
            extras.emplace_back(name, std::string(m.key) + ": " + std::string(m.value));
            continue;
        }
        json j;
        std::string why;
        if (!parseJsonText(m.value, j, why, 2)) return moveAside(fmt::format("\"{}\" is {}", name, why));
        if (name == "format") haveFormat = true;
        sections[name] = std::move(j);
    }
    if (!haveFormat) return moveAside("no format version");
    const json& format = sections["format"];
    if (!format.is_number_integer() || format.get<std::int64_t>() != formatVersion)
        return moveAside(fmt::format("unknown format version {}", dumpJson(format, -1)));

    for (const auto& [name, section] : sections) {
        if (name == "format") continue;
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
    extras_ = std::move(extras);
    for (const std::string& name : dropped) {
        Log::error(fmt::format("settings file \"{}\": the unknown field \"{}\" is nested more than {} levels "
                               "deep; it is dropped, the rest is kept",
                               path_.string(), name.size() > 64 ? name.substr(0, 64) + "..." : name,
                               maxExtraDepth));
        dirty_ = true;  // write the file without it, so that this is said once
    }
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
