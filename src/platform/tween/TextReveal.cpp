/*
 * Composes the text for a given progress from tables made once. The constructor cuts the end text
 * into tags and characters, strips the start text down to its characters and notes where each
 * character of the scramble set begins. build() then walks the pieces of the end text, copying,
 * scrambling or skipping each. It changes no member, so progress may jump or run backwards between
 * calls.
 */
#include "platform/tween/TextReveal.h"

#include <cmath>

namespace tween {

// Takes the length from the lead byte, then checks that the sequence is whole: 0xE2 followed by a
// single byte gives 1, not 3. The result is at least 1, so loops that add it to their index end. i
// must be below s.size().
size_t utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (c >= 0xF0 && c < 0xF8)
        n = 4;
    else if (c >= 0xE0)
        n = c < 0xF0 ? 3 : 1;
    else if (c >= 0xC0)
        n = 2;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool TextReveal::isTag(std::string_view inner) {
    if (inner.empty()) return false;
    if (inner.front() == '/') {
        inner.remove_prefix(1);
        return inner == "b" || inner == "i" || inner == "color" || inner == "size";
    }
    if (inner == "b" || inner == "i") return true;
    // The name alone is not enough: "color=" without a value stays ordinary text.
    for (std::string_view name : {std::string_view("color="), std::string_view("size=")})
        if (inner.size() > name.size() && inner.substr(0, name.size()) == name) return true;
    return false;
}

std::vector<TextReveal::Piece> TextReveal::split(const std::string& s, bool rich) {
    std::vector<Piece> out;
    size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            // A '<' that is never closed or holds no known tag falls through and becomes a
            // character.
            if (close != std::string::npos && isTag(std::string_view(s).substr(i + 1, close - i - 1))) {
                out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(close + 1 - i), true});
                i = close + 1;
                continue;
            }
        }
        const size_t n = utf8Length(s, i);
        out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(n), false});
        i += n;
    }
    return out;
}

namespace {
std::string_view builtInSet(ScrambleMode mode) {
    switch (mode) {
        case ScrambleMode::Numerals:
            return "0123456789";
        case ScrambleMode::Uppercase:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case ScrambleMode::Lowercase:
            return "abcdefghijklmnopqrstuvwxyz";
        case ScrambleMode::All:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        case ScrambleMode::None:
        case ScrambleMode::Custom:
            break;
    }
    return {};
}

bool isSpace(std::string_view s, const auto& p) {
    // White space of more than one byte, such as a no-break space, counts as a character and does
    // scramble.
    if (p.length != 1) return false;
    const char c = s[p.begin];
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
}  // namespace

TextReveal::TextReveal(std::string endText, std::string_view startText, bool richText, ScrambleMode mode,
                       std::string_view customChars)
    : end_(std::move(endText)), start_(startText) {
    pieces_ = split(end_, richText);
    for (const Piece& p : pieces_)
        if (!p.tag) ++visible_;

    // The tags of the start text are dropped because its characters are cut off from the left,
    // which could leave a closing tag without its opening one.
    for (const Piece& p : split(start_, richText)) {
        if (p.tag) continue;
        startOffsets_.push_back(static_cast<uint32_t>(startTail_.size()));
        startTail_.append(start_, p.begin, p.length);
    }

    set_ = mode == ScrambleMode::Custom ? std::string(customChars) : std::string(builtInSet(mode));
    for (size_t i = 0; i < set_.size();) {
        setOffsets_.push_back(static_cast<uint32_t>(i));
        i += utf8Length(set_, i);
    }
    // The extra end offset gives the last character a length too: "ab" has the offsets 0, 1, 2 and
    // a count of 2.
    if (!setOffsets_.empty()) setOffsets_.push_back(static_cast<uint32_t>(set_.size()));
}

size_t TextReveal::revealedAt(float e) const {
    // Written as a negation so that a NaN also reveals nothing.
    if (!(e > 0)) return 0;
    if (e >= 1) return visible_;
    // The small slack keeps a progress of exactly k / n from landing one character short.
    const auto n = static_cast<size_t>(std::floor(static_cast<double>(e) * visible_ + 1e-4));
    // Just below 1 the slack can reach the full count, but not pass it. With 10 characters, 0.35
    // gives 3.
    return n < visible_ ? n : visible_;
}

void TextReveal::build(float e, const std::function<uint32_t()>& random, std::string& out) const {
    out.clear();
    if (e >= 1) {
        out = end_;
        return;
    }
    const size_t setCount = setOffsets_.empty() ? 0 : setOffsets_.size() - 1;
    // Returned whole, so the start text keeps its own tags here.
    if (!(e > 0) && setCount == 0) {
        out = start_;
        return;
    }
    const size_t shown = revealedAt(e);
    size_t index = 0;
    for (const Piece& p : pieces_) {
        if (p.tag) {
            out.append(end_, p.begin, p.length);
            continue;
        }
        if (index < shown) {
            out.append(end_, p.begin, p.length);
        } else if (setCount > 0) {
            // White space stays white space, so that words keep their shape while they scramble.
            if (isSpace(end_, p)) {
                out.append(end_, p.begin, p.length);
            } else {
                const size_t k = random() % setCount;
                out.append(set_, setOffsets_[k], setOffsets_[k + 1] - setOffsets_[k]);
            }
        }
        // Counts characters and not tags, so that it compares with `shown`.
        ++index;
    }
    // Unrevealed characters were skipped above, and the start text fills in from the same
    // position: "Hello" over "abcdefg" with 2 shown gives "Hecdefg". When the start text is the
    // shorter one, nothing is added.
    if (setCount == 0 && shown < startOffsets_.size()) out.append(startTail_, startOffsets_[shown]);
}

}  // namespace tween
