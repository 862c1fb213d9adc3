/*
 * Turns a JSON description of clips into playable samples and keeps them in a map by name.
 * loadFile reads the text and hands it to loadText, which guards loadChecked against exceptions;
 * loadChecked validates the document, gets each clip from the disk cache or from makeClip, and
 * gathers them in a local map. Only when the whole list has passed does that map join clips_, so a
 * failed load leaves the library untouched.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/engine/DiskCache.h"


#include <nlohmann/json.hpp>

#include "platform/audio/Synth.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

namespace audio {

bool ClipLibrary::loadFile(const std::filesystem::path& path) {
    std::string text, why;
    switch (eng::readTextFile(path, text, why)) {
        case eng::FileRead::Ok:
            break;
        case eng::FileRead::Missing:
            eng::Log::error(path.string() + ": cannot be read");
            return false;
        case eng::FileRead::Failed:
            eng::Log::error(path.string() + ": cannot be read: " + why);
            return false;
    }
    return loadText(text, path.string());
}

bool ClipLibrary::loadText(std::string_view text, std::string_view source) {
    // The checks below name every fault they expect; a library exception on input nobody
    // foresaw is one error line too, and nothing of the file is taken.
    try {
        return loadChecked(text, source);
    } catch (const std::exception& e) {
        eng::Log::error(std::string(source) + ": " + eng::jsonErrorText(e));
        return false;
    }
}

bool ClipLibrary::loadChecked(std::string_view text, std::string_view source) {
    const std::string src(source);
    auto reject = [&](const std::string& what) {
        eng::Log::error(src + ": " + what);
        return false;
    };
    nlohmann::json doc;
    std::string why;
    if (!eng::parseJsonText(text, doc, why)) return reject(why);
    if (!doc.is_object()) return reject("must be an object with a 'clips' list");
    for (const auto& [key, value] : doc.items()) {
        if (key != "sampleRate" && key != "about" && key != "clips")
            return reject("unknown key '" + key + "'");
    }
    int rate = kDefaultSampleRate;
    if (auto it = doc.find("sampleRate"); it != doc.end()) {
        // Only whole numbers pass, so 22050.0 is refused; the range is tested in 64 bits before
        // the value is narrowed to int.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 8000 || it->get<std::int64_t>() > 96000) {
            return reject("sampleRate must be a whole number from 8000 to 96000");
        }
        rate = it->get<int>();
    }
    auto clips = doc.find("clips");
    if (clips == doc.end() || !clips->is_array()) return reject("must have a 'clips' list");

    std::map<std::string, ClipRef, std::less<>> made;
    for (std::size_t i = 0; i < clips->size(); ++i) {
        std::string error;
        const nlohmann::json& entry = (*clips)[i];
        // Synthesis takes a while for long clips; a recipe made before is read back instead (the
        // same text made the same samples, so it was valid then and is now).
        const eng::DiskCache cache = eng::DiskCache::engines();
        // The key covers the whole entry, name included, because makeClip seeds its noise from the
        // name, and also the rate, which the entry does not hold. A change in rendering needs a
        // new kClipFormat, or samples kept under the old key would still be read back.
        const uint64_t key = eng::recipeHash(entry.dump() + "@" + std::to_string(rate), kClipFormat);
        std::optional<AudioClip> clip;
        if (cache.enabled() && entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
            if (auto bytes = cache.load("clips", key)) {
                eng::CacheReader r(*bytes);
                AudioClip kept;
                // Kept data is used only if it reads whole and is not empty; otherwise clip stays
                // unset and the entry is synthesised afresh below.
                if (r.array(kept.samples, uint64_t(kMaxClipLength * 2 * 96000)) && r.done() && !kept.samples.empty()) {
                    kept.name = entry["name"].get<std::string>();
                    kept.sampleRate = rate;
                    clip = std::move(kept);
                }
            }
        }
        if (!clip) {
            clip = makeClip(entry, rate, error);
            if (clip && cache.enabled()) {
                eng::CacheWriter w;
                w.array(clip->samples);
                cache.store("clips", key, w.bytes);
            }
        }
        // makeClip begins its text with the clip's name once it knows it; before that the index
        // stands in, as in "clips[2]: needs a non-empty text 'name'" for a nameless third entry.
        if (!clip)
            return reject(error.rfind("clip '", 0) == 0 ? error
                                                        : "clips[" + std::to_string(i) + "]: " + error);
        // made catches a name used twice in this text, clips_ one that was there before.
        if (made.count(clip->name) || clips_.count(clip->name)) {
            return reject("clip '" + clip->name + "': the name is already taken");
        }
        // Copied out first, since the clip is moved away in the same call that needs the name as
        // key.
        std::string name = clip->name;
        made.emplace(std::move(name), std::make_shared<const AudioClip>(std::move(*clip)));
    }
    // No name in made is in clips_, as checked above, so merge moves every entry over.
    clips_.merge(made);
    return true;
}

bool ClipLibrary::add(ClipRef clip) {
    if (!clip || clip->name.empty() || clips_.count(clip->name)) return false;
    clips_.emplace(clip->name, std::move(clip));
    return true;
}

ClipRef ClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

}  // namespace audio
