#pragma once
// The clips a ClipAnimation can play: names, lengths and wrap modes, plus the default clip.
// Immutable once made and shared by every instance of the same model.
//
// File format (JSON, `*.clips.json` under assets/anim, see assets/anim/README.md):
//
//   { "type": "clips", "name": "enemy", "defaultClip": "Idle", "playAutomatically": true,
//     "clips": [ { "name": "Idle", "length": 2.0, "wrap": "loop" },
//                { "name": "Run", "length": 0.8, "wrap": "loop" },
//                { "name": "Die", "length": 1.2, "wrap": "clampForever" } ] }
//
// Wrap modes: "once" (stops at its end; the default), "loop", "clampForever" (holds its last
// pose and keeps counting as playing).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/LoadResult.h"

namespace anim {

enum class WrapMode : uint8_t { Once, Loop, ClampForever };
std::string_view wrapModeName(WrapMode mode);  // "once", "loop", "clampForever"

struct Clip {
    std::string name;
    float length = 0;  // seconds, > 0
    WrapMode wrap = WrapMode::Once;
};

class ClipSet {
public:
    // Reads and validates a file; a fault gives one error line, also written to the log.
    static LoadResult<ClipSet> load(const std::string& path);
    // Text or a parsed document (embedded in a scene or prefab); these do not log.
    static LoadResult<ClipSet> parse(std::string_view text, std::string_view source);
    static LoadResult<ClipSet> fromJson(const nlohmann::json& doc, std::string_view source);
    // A set built in code, checked by the same rules as a file ("source" names it in errors).
    static LoadResult<ClipSet> make(std::vector<Clip> clips, std::string_view defaultClip = {},
                                    bool playAutomatically = false, std::string_view source = "clip set");

    const std::string& name() const { return name_; }
    std::span<const Clip> clips() const { return clips_; }
    int32_t findClip(std::string_view name) const;        // -1 when absent
    int32_t defaultClip() const { return defaultClip_; }  // -1 when none
    // Whether the owner should play the default clip when it is switched on.
    bool playAutomatically() const { return playAutomatically_; }

private:
    ClipSet() = default;
    static LoadResult<ClipSet> finish(std::shared_ptr<ClipSet> set, std::string_view defaultClip,
                                      std::string_view source);

    std::string name_;
    std::vector<Clip> clips_;
    int32_t defaultClip_ = -1;
    bool playAutomatically_ = false;
};

}  // namespace anim
