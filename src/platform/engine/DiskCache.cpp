/*
 * Stores generated data on disk, one file per kind and key, so that it need not be made again.
 * recipeHash() turns a recipe and its format version into a key, load() returns the payload only
 * if the header and checksum agree, and store() writes a temporary file and renames it into place.
 * Failures are silent: a bad entry looks the same as a missing one, and a failed store leaves
 * nothing new to load.
 */
#include "platform/engine/DiskCache.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/engine/Engine.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'H', 'U', 'N', 'T', 'C', 'C', 'H', '1'};
constexpr uint64_t kMaxEntry = 256ull << 20;  // far above any generated asset; a bigger size is damage

// Written and read as raw memory, so the field order, sizes and byte order are the file format.
struct Header {
    char magic[8];
    uint64_t key;
    uint64_t size;
    uint64_t check;  // checksum() of the payload
};

// A check of the payload, eight bytes a step: entries run to megabytes, and a start reads dozens.
uint64_t checksum(std::span<const uint8_t> b) {
    // The length goes into the starting value, so it affects the result as well as the bytes.
    uint64_t h = 0xcbf29ce484222325ull ^ b.size();
    size_t i = 0;
    // 20 bytes take two steps of eight, then four single bytes in the loop below. memcpy is used
    // because the data need not be aligned for a uint64_t.
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries changes only towards the high bits; this brings them back down.
        h ^= h >> 29;
    }
    for (; i < b.size(); ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

// The kind becomes a folder name, so only a to z and '_' pass, 1 to 32 of them. Separators and
// dots are refused, which keeps entries inside the cache folder.
bool validKind(std::string_view kind) {
    if (kind.empty() || kind.size() > 32) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    return true;
}

}  // namespace

uint64_t recipeHash(std::string_view text, uint32_t formatVersion) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&](unsigned char c) { h = (h ^ c) * 0x100000001b3ull; };
    // The version goes in first, low byte first on any machine, so raising it gives the same text
    // another key and old entries are no longer found.
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(formatVersion >> (8 * i)));
    for (char c : text) mix(static_cast<unsigned char>(c));
    return h;
}

fs::path chooseCacheDir(std::string_view overridePath, const char* xdgCacheHome, const char* home) {
    if (!overridePath.empty()) {
        std::error_code ec;
        fs::path p = fs::absolute(fs::path(overridePath), ec);
        return ec ? fs::path(overridePath) : p;
    }
    if (xdgCacheHome && *xdgCacheHome && fs::path(xdgCacheHome).is_absolute())
        return fs::path(xdgCacheHome) / "hunter";
    if (home && *home) return fs::path(home) / ".cache" / "hunter";
    return {};
}

DiskCache DiskCache::engines() {
    return DiskCache(Engine::exists() ? Engine::current().options().cacheDir : fs::path());
}

fs::path DiskCache::file(std::string_view kind, uint64_t key) const {
    char name[24];
    // Sixteen digits with leading zeros, so key 0x1f becomes "000000000000001f"; with the
    // terminator that takes 17 of the 24 chars.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(key));
    return dir_ / std::string(kind) / name;
}

std::optional<std::vector<uint8_t>> DiskCache::load(std::string_view kind, uint64_t key) const {
    if (!enabled() || !validKind(kind)) return std::nullopt;
    std::ifstream in(file(kind, key), std::ios::binary);
    if (!in) return std::nullopt;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
    // The size is tested before the buffer is allocated, so a damaged header cannot ask for a huge
    // one.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.size > kMaxEntry) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return std::nullopt;
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;  // longer than it says
    if (checksum(bytes) != h.check) return std::nullopt;
    return bytes;
}

void DiskCache::store(std::string_view kind, uint64_t key, std::span<const uint8_t> bytes) const {
    if (!enabled() || !validKind(kind) || bytes.size() > kMaxEntry) return;
    const fs::path target = file(kind, key);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return;
    // A name of this process's own, so that two starts writing the same entry never mix.
    const fs::path tmp = target.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        Header h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.key = key;
        h.size = bytes.size();
        h.check = checksum(bytes);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk, say, shows in the test below, before
        // the rename.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return;
        }
    }
    // The block above has closed the file by now. On POSIX the rename replaces an old entry in one
    // step, so a reader finds either the old file or the complete new one.
    fs::rename(tmp, target, ec);
    if (ec) fs::remove(tmp, ec);
}

}  // namespace eng
