#pragma once
// Generated data kept on disk by the hash of the recipe it was made from, so that a second start
// reads what the first one built (meshes, texture pixels, synthesised sounds) instead of building
// it again. A recipe that changes has another hash and is built afresh; an entry that fails its
// checks (torn, truncated, flipped bits, another format) is ignored and rebuilt. Only derived data
// lives here: deleting the folder loses nothing.
//
// The folder is the engine's cacheDir option (the player's cache folder, $XDG_CACHE_HOME/hunter or
// ~/.cache/hunter, for the game); with none set nothing is read or written.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

// 64-bit FNV-1a over the text, with a format version mixed in (bump it when what is made from the
// same recipe changes).
uint64_t recipeHash(std::string_view text, uint32_t formatVersion);

// The cache folder, without touching the disk: `overridePath` when not empty, else
// `xdgCacheHome`/hunter (when absolute), else `home`/.cache/hunter; empty when none is set.
std::filesystem::path chooseCacheDir(std::string_view overridePath, const char* xdgCacheHome, const char* home);

class DiskCache {
public:
    explicit DiskCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
    // The running engine's cache folder (none without an engine).
    static DiskCache engines();
    bool enabled() const { return !dir_.empty(); }

    // The bytes stored under (`kind`, `key`), or nothing when there are none or they fail the checks.
    std::optional<std::vector<uint8_t>> load(std::string_view kind, uint64_t key) const;
    // Stores them atomically (a reader sees the old entry or the new one). A failure (a full or
    // read-only disk) is silent: the cache only saves time.
    void store(std::string_view kind, uint64_t key, std::span<const uint8_t> bytes) const;

    std::filesystem::path file(std::string_view kind, uint64_t key) const;

private:
    std::filesystem::path dir_;
};

// Plain arrays to and from cache bytes: a count, then the elements.
class CacheWriter {
public:
    template <class T>
    void array(const std::vector<T>& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        value(static_cast<uint64_t>(v.size()));
        const auto* p = reinterpret_cast<const uint8_t*>(v.data());
        bytes.insert(bytes.end(), p, p + v.size() * sizeof(T));
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    std::vector<uint8_t> bytes;
};

class CacheReader {
public:
    explicit CacheReader(std::span<const uint8_t> b) : b_(b) {}
    template <class T>
    bool value(T& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (b_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&out, b_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    template <class T>
    bool array(std::vector<T>& out, uint64_t maxCount) {
        uint64_t n = 0;
        if (!value(n) || n > maxCount || (b_.size() - at_) / sizeof(T) < n) return false;
        out.resize(static_cast<size_t>(n));
        std::memcpy(out.data(), b_.data() + at_, static_cast<size_t>(n) * sizeof(T));
        at_ += static_cast<size_t>(n) * sizeof(T);
        return true;
    }
    bool done() const { return at_ == b_.size(); }

private:
    std::span<const uint8_t> b_;
    size_t at_ = 0;
};

}  // namespace eng
