#pragma once
// The text a text tween shows at a given progress: the end text revealed from the left, the
// rest scrambled or taken from the start text. Plain code with no engine in it.
//
// Characters are UTF-8 code points, never split. With rich text on, the tags <b> <i>
// <color=...> <size=...> and their closing forms are markup, not characters: they are kept in
// place at every progress (so the markup stays balanced and styles the scrambled characters
// too) and never scrambled. Anything else between < and > is ordinary characters, as the text
// element draws it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tween/Tween.h"

namespace tween {

class TextReveal {
public:
    TextReveal(std::string endText, std::string_view startText, bool richText, ScrambleMode mode,
               std::string_view customChars);

    // Number of characters of the end text (markup excluded).
    size_t visibleCount() const { return visible_; }
    // Characters revealed at eased progress e (clamped to [0, 1]).
    size_t revealedAt(float e) const;
    // The text at eased progress e; `random` draws the scramble characters. At e >= 1 this is
    // exactly the end text; at e <= 0 without scrambling, exactly the start text.
    void build(float e, const std::function<uint32_t()>& random, std::string& out) const;
    const std::string& endText() const { return end_; }
    bool scrambles() const { return !setOffsets_.empty(); }

    // True for the markup tags listed above (the text between < and >, without them).
    static bool isTag(std::string_view inner);

private:
    struct Piece {
        uint32_t begin;
        uint32_t length;
        bool tag;
    };
    static std::vector<Piece> split(const std::string& s, bool rich);

    std::string end_;
    std::string start_;
    std::vector<Piece> pieces_;
    size_t visible_ = 0;
    std::string startTail_;               // the start text's characters, markup dropped
    std::vector<uint32_t> startOffsets_;  // where each of them begins in startTail_
    std::string set_;                     // the scramble characters
    std::vector<uint32_t> setOffsets_;    // where each begins in set_, plus the end
};

// Length in bytes of the UTF-8 sequence that starts at s[i] (1 for a stray byte).
size_t utf8Length(std::string_view s, size_t i);

}  // namespace tween
