/*
 * Builds clip sets from JSON or from code and finds clips in them by name. Both routes fill a
 * fresh set and hand it to finish, which applies the shared rules and turns the default clip's
 * name into an index. A broken rule is thrown as CheckError and caught again in finish or
 * fromJson, so the caller gets either a set or one error line. File and text input reach fromJson
 * through the shared templates.
 */
#include "platform/anim/ClipSet.h"

#include <cmath>

#include "platform/anim/JsonCheck.h"

namespace anim {

using namespace detail;

std::string_view wrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::ClampForever:
            return "clampForever";
    }
    // Reached only by a value that is not one of the enumerators.
    return "?";
}

namespace {

// The shared rules for one clip, whether it came from a file or from code.
void checkClip(const Clip& c, const std::string& where) {
    if (c.name.empty()) fail(member(where, "name"), "must not be empty");
    // Written as !(length > 0) so that a NaN, which fails every comparison, is rejected too.
    // Posing divides clip time by this length, so zero must not get through.
    if (!(c.length > 0) || !std::isfinite(c.length))
        fail(member(where, "length"), "must be greater than 0 seconds");
}

}  // namespace

int32_t ClipSet::findClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

LoadResult<ClipSet> ClipSet::finish(std::shared_ptr<ClipSet> set, std::string_view defaultClip,
                                    std::string_view source) {
    LoadResult<ClipSet> result;
    try {
        for (size_t i = 0; i < set->clips_.size(); ++i) {
            std::string where = element("clips", i);
            checkClip(set->clips_[i], where);
            // Looks only at earlier clips, so the error points at the repeat: with "Run" at 0 and
            // 2 it names clips[2].name.
            for (size_t k = 0; k < i; ++k)
                if (set->clips_[k].name == set->clips_[i].name)
                    fail(member(where, "name"), "clip \"" + set->clips_[i].name + "\" is declared twice");
        }
        if (!defaultClip.empty()) {
            // Has to come before the playAutomatically check, which reads the index set here. It
            // stays -1 when no default was named.
            set->defaultClip_ = set->findClip(defaultClip);
            if (set->defaultClip_ < 0)
                fail("defaultClip", "\"" + std::string(defaultClip) + "\" is not a declared clip");
        }
        if (set->playAutomatically_ && set->defaultClip_ < 0)
            fail("playAutomatically", "needs a defaultClip to play");
    } catch (const CheckError& e) {
        // The value stays null, which is what makes the result test as false.
        result.error = formatError(source, e);
        return result;
    }
    result.value = std::move(set);
    return result;
}

LoadResult<ClipSet> ClipSet::make(std::vector<Clip> clips, std::string_view defaultClip,
                                  bool playAutomatically, std::string_view source) {
    std::shared_ptr<ClipSet> set(new ClipSet);
    set->clips_ = std::move(clips);
    set->playAutomatically_ = playAutomatically;
    return finish(std::move(set), defaultClip, source);
}

LoadResult<ClipSet> ClipSet::fromJson(const nlohmann::json& doc, std::string_view source) {
    std::shared_ptr<ClipSet> set(new ClipSet);
    std::string defaultClip;
    try {
        // Comes before the key check, so a file of another kind is reported by its type and not by
        // its first unfamiliar key.
        requireType(doc, "clips");
        requireObject(doc, "", {"type", "name", "defaultClip", "playAutomatically", "clips"});
        set->name_ = optionalName(doc, "name", "").value_or(std::string());
        // Absent becomes an empty string, which finish takes as no default; an empty string
        // written in the file is a fault.
        defaultClip = optionalName(doc, "defaultClip", "").value_or(std::string());
        set->playAutomatically_ = optionalBool(doc, "playAutomatically", "", false);
        const Json& clips = arrayMember(doc, "clips", "", true);
        if (clips.empty()) fail("clips", "must declare at least one clip");
        for (size_t i = 0; i < clips.size(); ++i) {
            std::string where = element("clips", i);
            const Json& cj = clips[i];
            requireObject(cj, where, {"name", "length", "wrap"});
            Clip c;
            c.name = requireName(cj, "name", where);
            // Ensures a finite float only; finish checks that it is above 0.
            c.length = requireNumber(cj, "length", where);
            std::string wrap = optionalName(cj, "wrap", where).value_or("once");
            if (wrap == "once")
                c.wrap = WrapMode::Once;
            else if (wrap == "loop")
                c.wrap = WrapMode::Loop;
            else if (wrap == "clampForever")
                c.wrap = WrapMode::ClampForever;
            else
                fail(member(where, "wrap"),
                     "must be \"once\", \"loop\" or \"clampForever\", found \"" + wrap + "\"");
            set->clips_.push_back(std::move(c));
        }
    } catch (const CheckError& e) {
        LoadResult<ClipSet> r;
        r.error = formatError(source, e);
        return r;
    }
    // The default's name is resolved here because the lookup needs the full clip list.
    return finish(std::move(set), defaultClip, source);
}

LoadResult<ClipSet> ClipSet::parse(std::string_view text, std::string_view source) {
    return detail::parseDescription<ClipSet>(text, source);
}

LoadResult<ClipSet> ClipSet::load(const std::string& path) {
    return detail::loadDescription<ClipSet>(path);
}

}  // namespace anim
