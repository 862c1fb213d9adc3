// What a text tween shows part-way: the revealed prefix, the scramble characters, rich-text tags.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/tween/TextReveal.h"

using tween::ScrambleMode;
using tween::TextReveal;

namespace {

// Splits a UTF-8 string into code points; fails the test on a broken sequence.
std::vector<std::string> codePoints(const std::string& s) {
    std::vector<std::string> out;
    // The loop has no increment of its own: it moves on by the length of the sequence, so
    // utf8Length must return at least 1 for it to end.
    for (size_t i = 0; i < s.size();) {
        const size_t n = tween::utf8Length(s, i);
        // A one-byte sequence must be ASCII. A byte of 0x80 or above with length 1 is a piece of a
        // character that was cut apart.
        if (n == 1) {
            EXPECT_LT(static_cast<unsigned char>(s[i]), 0x80) << "broken UTF-8 in " << s;
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// The text with the known tags taken out.
std::string stripTags(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i);
            // isTag takes the text between the brackets, "b" for "<b>". Brackets it does not
            // accept fall through and are copied as ordinary characters.
            if (close != std::string::npos && TextReveal::isTag(s.substr(i + 1, close - i - 1))) {
                // Jumps to the '>', and the loop's ++i then steps past it.
                i = close;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A repeatable number source: it starts from 0 and wraps at 32 bits. The state is shared by the
// tests in this process, so the draws depend on which ran before; check sets and ranges, not exact
// scrambled characters.
uint32_t counter() {
    static uint32_t n = 0;
    return n = n * 1664525u + 1013904223u;
}

const std::function<uint32_t()> kRandom = [] { return counter(); };

TEST(TextReveal, NumeralsShowTheRevealedPrefixThenDigits) {
    // The start text is shorter than the end text, yet the output must have four characters from
    // the first build on.
    const TextReveal r("2500", "0", true, ScrambleMode::Numerals, "");
    ASSERT_EQ(r.visibleCount(), 4u);
    std::string out;
    for (int k = 0; k <= 20; ++k) {
        const float e = k / 20.0f;
        r.build(e, kRandom, out);
        const size_t shown = r.revealedAt(e);
        // The same string is reused for every build, so this also shows that build replaces its
        // content and does not append.
        ASSERT_EQ(out.size(), 4u) << "at " << e;
        EXPECT_EQ(out.substr(0, shown), std::string("2500").substr(0, shown)) << "at " << e;
        for (char c : out) EXPECT_TRUE(c >= '0' && c <= '9') << out;
    }
    EXPECT_EQ(r.revealedAt(0.0f), 0u);
    EXPECT_EQ(r.revealedAt(0.5f), 2u);  // exactly k/n reveals k, not k-1
    // 0.74 * 4 = 2.96 is rounded down, so the third character waits until 0.75.
    EXPECT_EQ(r.revealedAt(0.74f), 2u);
    EXPECT_EQ(r.revealedAt(0.75f), 3u);
    r.build(1.0f, kRandom, out);
    EXPECT_EQ(out, "2500");
}

TEST(TextReveal, RichTextTagsStayWholeAndInPlace) {
    const std::string end = "<b>12</b> <color=#ff0000>34</color><size=20>5</size>";
    // The end text has only digits and a space, so an uppercase letter can only come from the
    // scramble.
    const TextReveal r(end, "", true, ScrambleMode::Uppercase, "");
    ASSERT_EQ(r.visibleCount(), 6u);  // "12 345"
    std::string out;
    // Stops at 0.95, where 5 of 6 characters are revealed, so at least one is still hidden. Full
    // progress is checked after the loop.
    for (int k = 0; k < 20; ++k) {
        const float e = k / 20.0f;
        r.build(e, kRandom, out);
        // Every tag, in the same order, whatever the progress.
        size_t at = 0;
        for (const char* tag : {"<b>", "</b>", "<color=#ff0000>", "</color>", "<size=20>", "</size>"}) {
            const size_t p = out.find(tag, at);
            ASSERT_NE(p, std::string::npos) << tag << " missing from " << out;
            // The next search starts behind this tag, which is what makes the check cover order as
            // well as presence.
            at = p + std::string(tag).size();
        }
        const std::string visible = stripTags(out);
        ASSERT_EQ(visible.size(), 6u) << out;
        const size_t shown = r.revealedAt(e);
        // Progress counts visible characters, the space included: at 0.5 three are revealed, "12
        // ", and the tags add nothing.
        EXPECT_EQ(visible.substr(0, shown), std::string("12 345").substr(0, shown));
        EXPECT_EQ(visible[2], ' ') << "white space is not scrambled";
        for (size_t i = shown; i < visible.size(); ++i)
            if (i != 2) {
                EXPECT_TRUE(visible[i] >= 'A' && visible[i] <= 'Z') << out;
            }
    }
    r.build(1.0f, kRandom, out);
    EXPECT_EQ(out, end);
}

TEST(TextReveal, WhatCountsAsATag) {
    struct Case {
        const char* text;
        bool rich;
        size_t visible;
    };
    // Rejected tags count with their brackets: "<b>ab</b>" as plain text is 3 + 2 + 4 = 9, and
    // "<color=>1" is 8 + 1 = 9.
    const Case cases[] = {
        {"<b>ab</b>", true, 2},
        {"<b>ab</b>", false, 9},  // rich text off: tags are characters
        {"<x>1", true, 4},        // unknown tag: characters, as the text element draws it
        {"<color=>1", true, 9},   // a colour tag needs a value
        {"a<b", true, 3},         // an unclosed bracket is a character
        {"<i><size=3>z</size></i>", true, 1},
        {"\xC3\xA9t\xC3\xA9", true, 3},  // "été": three characters, not five bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextReveal(c.text, "", c.rich, ScrambleMode::None, "").visibleCount(), c.visible) << c.text;
}

TEST(TextReveal, WithoutScrambleTheRestOfTheStartTextShows) {
    const TextReveal r("123", "abcdef", true, ScrambleMode::None, "");
    std::string out;
    r.build(0.0f, kRandom, out);
    EXPECT_EQ(out, "abcdef");
    // 0.34 * 3 = 1.02 reveals one character, which takes the place of the first one of the start
    // text.
    r.build(0.34f, kRandom, out);
    EXPECT_EQ(out, "1bcdef");
    r.build(0.67f, kRandom, out);
    EXPECT_EQ(out, "12cdef");
    // At the end the longer start text must be gone entirely: "123", not "123def".
    r.build(1.0f, kRandom, out);
    EXPECT_EQ(out, "123");
    // An empty custom set does not scramble either.
    const TextReveal none("123", "xyz", true, ScrambleMode::Custom, "");
    EXPECT_FALSE(none.scrambles());
    none.build(0.34f, kRandom, out);
    EXPECT_EQ(out, "1yz");
}

TEST(TextReveal, CustomCharactersAreWholeCodePoints) {
    // Six bytes but three characters, of 2, 3 and 1 bytes. Picking by byte would give broken
    // sequences, which codePoints reports.
    const std::string set = "\xC3\xA9\xE2\x98\x85#";  // é ★ #
    const TextReveal r("ABCD", "", false, ScrambleMode::Custom, set);
    std::set<std::string> allowed{"\xC3\xA9", "\xE2\x98\x85", "#"};
    std::set<std::string> seen;
    std::string out;
    // Three scrambled characters in each of 50 builds make 150 draws from a set of three, ample
    // for every one to turn up.
    for (int k = 0; k < 50; ++k) {
        // 0.25 * 4 reveals exactly one character, so "A" is fixed and the other three come from
        // the set.
        r.build(0.25f, kRandom, out);
        const auto cps = codePoints(out);
        ASSERT_EQ(cps.size(), 4u) << out;
        EXPECT_EQ(cps[0], "A");
        for (size_t i = 1; i < cps.size(); ++i) {
            EXPECT_TRUE(allowed.count(cps[i])) << out;
            seen.insert(cps[i]);
        }
    }
    EXPECT_EQ(seen, allowed) << "every character of the set turns up";
}

}  // namespace
