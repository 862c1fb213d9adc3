#pragma once
// Every clip the game can play, by name. Filled from the description files in assets/audio/
// (see Synth.h for the recipes); scenes and components name clips, never files.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace audio {

class ClipLibrary {
public:
    // A description file: {"sampleRate": 22050 (optional), "about": text (optional),
    // "clips": [entry, ...]}. All or nothing: on a bad file or a name already taken, writes one
    // error line naming the file and the clip, keeps the library as it was and returns false.
    bool loadFile(const std::filesystem::path& path);
    // The same from text; `source` names it in the error line.
    bool loadText(std::string_view text, std::string_view source);

    // Adds a clip made in code. False (and nothing changes) when the name is taken or empty.
    bool add(ClipRef clip);

    // Empty when there is no clip of that name.
    ClipRef find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;  // sorted
    std::size_t size() const { return clips_.size(); }

private:
    bool loadChecked(std::string_view text, std::string_view source);
    std::map<std::string, ClipRef, std::less<>> clips_;
};

}  // namespace audio
