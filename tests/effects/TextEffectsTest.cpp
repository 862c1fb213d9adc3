// The typewriter dialog, the cash scramble and the drifting texts.
#include <cctype>

#include "EffectsTestSupport.h"
#include "effects/AnimatedDailog.h"
#include "effects/TextPosition.h"
#include "effects/TextScramble.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"

using game::AnimatedDailog;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One change of the displayed text, with the seconds from the dialog's start to the step after
// which it was seen.
struct Shown {
    double at;
    std::string text;
};

class TypewriterTest : public effectstest::EffectsTest {
protected:
    // A dialog typing `strings` at `speed`; its text element starts with "x" so that the first
    // step, which shows nothing, is seen.
    void makeDialog(const std::vector<std::string>& strings, float speed) {
        // Going through the JSON library quotes and escapes the texts, and turns an empty vector
        // into an empty array.
        nlohmann::json list = strings;
        ASSERT_TRUE(w.loadJson("Dialog", R"({"objects": [{"id": "d", "name": "Dialog", "components": [
            {"type": "Text", "text": "x"},
            {"type": "AnimatedDailog", "textArea": "#d:Text", "speed": )" +
                                             std::to_string(speed) + R"(, "Strings": )" + list.dump() +
                                             "}]}]}"));
        start = now();
    }
    AnimatedDailog& dialog() { return w.get<AnimatedDailog>("Dialog"); }
    // Refers to the live text, which the next step may change; callers that compare across steps
    // must copy it.
    const std::string& shown() { return w.get<ui::Text>("Dialog").text; }
    // Every change of the shown text over `seconds`, with its time since the dialog was made.
    std::vector<Shown> watch(double seconds) {
        std::vector<Shown> out;
        std::string last = shown();
        const double end = now() + seconds;
        // The small margin keeps rounding in the summed frame times from adding an extra step.
        while (now() < end - 1e-9) {
            w.step();
            // The text is compared once per step, so two changes within the same step would be
            // recorded as one.
            if (shown() != last) {
                last = shown();
                out.push_back({now() - start, last});
            }
        }
        return out;
    }
    double start = 0;
};

TEST_F(TypewriterTest, OneTextIsTypedOutAStepAtATimeAndStays) {
    makeDialog({"abcde"}, 0.1f);
    // The last change is due at 0.6 s, so watching for 2 s also shows that nothing follows the
    // full text.
    const auto seen = watch(2.0);
    const std::vector<std::string> texts = {"", "a", "ab", "abc", "abcd", "abcde"};
    ASSERT_EQ(seen.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(seen[i].text, texts[i]);
        EXPECT_NEAR(seen[i].at, 0.1 * static_cast<double>(i + 1), kFrame + 1e-6) << i;
    }
    EXPECT_FLOAT_EQ(dialog().speed, 0.1f);
}

TEST_F(TypewriterTest, ATextThatIsNotTheLastIsCutShortAndTheNextTypesFaster) {
    makeDialog({"abcde", "fgh"}, 0.1f);
    const auto seen = watch(2.0);
    // "abcd" never appears, because the first text is cleared instead. The second text's own empty
    // step adds no entry, as the display is already empty, which is why "f" comes two intervals
    // after the clearing.
    const std::vector<std::string> texts = {"", "a", "ab", "abc", "", "f", "fg", "fgh"};
    ASSERT_EQ(seen.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(seen[i].text, texts[i]) << i;
    // The first text is emptied in the step that would show its first four characters.
    EXPECT_NEAR(seen[4].at, 0.5, kFrame + 1e-6);
    EXPECT_FLOAT_EQ(dialog().speed, 0.045f);
    // The second text: its empty first step, then a character each 0.045 s (whole frames here).
    EXPECT_NEAR(seen[5].at - seen[4].at, 2 * 0.045, 2 * kFrame);
    // 0.045 s is 2.7 frames, so a character can only land on a whole frame near it, such as the
    // third at 0.05 s.
    EXPECT_NEAR(seen[6].at - seen[5].at, 0.045, kFrame + 1e-6);
    EXPECT_NEAR(seen[7].at - seen[6].at, 0.045, kFrame + 1e-6);
    EXPECT_EQ(dialog().stringIndex(), 1);
}

TEST_F(TypewriterTest, TextCompleteFinishesTheTextThenMovesOn) {
    makeDialog({"abcdefghij", "klm"}, 0.1f);
    // Called only to run the time: the empty text comes at 0.1 s, "a" at 0.2 s and "ab" at 0.3 s,
    // with one more frame to be sure of the last.
    watch(0.3 + kFrame);
    ASSERT_EQ(shown(), "ab");
    dialog().TextComplete();
    w.seconds(0.1);
    EXPECT_EQ(shown(), "abcdefghij");
    // Completed by the control, it does not move on by itself.
    w.seconds(1.0);
    EXPECT_EQ(shown(), "abcdefghij");
    EXPECT_EQ(dialog().stringIndex(), 0);

    // The flag is static, so it may still be set from earlier. Clearing it, and checking with no
    // step in between, shows that the call itself sets it.
    AnimatedDailog::Fulltext = false;
    dialog().TextComplete();
    EXPECT_TRUE(AnimatedDailog::Fulltext);
    EXPECT_EQ(dialog().stringIndex(), 1);
    w.seconds(1.0);
    EXPECT_EQ(shown(), "klm");

    // The last text complete: nothing more happens.
    dialog().TextComplete();
    EXPECT_EQ(dialog().stringIndex(), 1);
    w.seconds(0.5);
    EXPECT_EQ(shown(), "klm");
}

// The first call interrupts the typing and fills in the text; the second finds it complete with no
// text to follow, and must neither clear it nor restart it.
TEST_F(TypewriterTest, TextCompleteOnTheLastTextCompletesIt) {
    makeDialog({"abcdefghij"}, 0.1f);
    watch(0.2 + kFrame);
    dialog().TextComplete();
    w.seconds(0.1);
    EXPECT_EQ(shown(), "abcdefghij");
    dialog().TextComplete();
    w.seconds(0.5);
    EXPECT_EQ(shown(), "abcdefghij");
}

TEST_F(TypewriterTest, ShowingTheDialogAgainRestartsTheSameText) {
    makeDialog({"abcde", "fghijk"}, 0.1f);
    watch(1.0);  // on the second text by now
    ASSERT_EQ(dialog().stringIndex(), 1);
    w.find("Dialog").setActive(false);
    w.seconds(1.0);
    // A copy, so the comparison after reactivation shows that switching the dialog on changes
    // nothing by itself; the restart shows only with the following steps.
    const std::string left = shown();
    w.find("Dialog").setActive(true);
    start = now();
    EXPECT_EQ(shown(), left);
    const auto seen = watch(0.2 + kFrame);
    // At least two, since the faster typing fits further characters into the same time.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "");
    EXPECT_EQ(seen[1].text, "f");
    EXPECT_EQ(dialog().stringIndex(), 1);
    EXPECT_FLOAT_EQ(dialog().speed, 0.045f);  // lowered for good
}

TEST_F(TypewriterTest, FulltextIsSetWhileADialogStandsAtTheStartOfAText) {
    // Static and shared between tests, so it is cleared first; otherwise an earlier dialog could
    // make this pass.
    AnimatedDailog::Fulltext = false;
    makeDialog({"abc"}, 0.1f);
    w.step();
    EXPECT_TRUE(AnimatedDailog::Fulltext);
}

TEST_F(TypewriterTest, CharactersAreNeverSplit) {
    makeDialog({"\xC3\xA9t\xC3\xA9"}, 0.1f);  // "été": three characters, five bytes
    const auto seen = watch(1.0);
    // The empty text and three characters make four changes; typing byte by byte would make six
    // and show half a character.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].text, "\xC3\xA9");
    EXPECT_EQ(seen[3].text, "\xC3\xA9t\xC3\xA9");
}

// The initial "x" must survive both the wait and the completing call, neither of which has a text
// to put in its place.
TEST_F(TypewriterTest, ADialogWithoutTextsTypesNothing) {
    makeDialog({}, 0.1f);
    w.seconds(1);
    EXPECT_EQ(shown(), "x");
    dialog().TextComplete();
    w.seconds(0.5);
    EXPECT_EQ(shown(), "x");
}

// ---- cash scramble ---------------------------------------------------------------------------

class TextScrambleTest : public effectstest::EffectsTest {};

TEST_F(TextScrambleTest, TheCashScramblesIntoPlaceInEightTenths) {
    w.settings().setInt("Cash", 2500);
    ASSERT_TRUE(w.loadJson("Menu", R"({"objects": [{"name": "Cash", "active": false, "components": [
        {"type": "Text", "text": "0"}, {"type": "TextScramble"}]}]})"));
    // The object is loaded inactive so that the scramble starts here, at the moment the timing
    // starts.
    w.find("Cash").setActive(true);
    const double from = now();
    auto& text = w.get<ui::Text>("Cash").text;
    while (now() - from < 0.8 - 1e-6) {
        w.step();
        // Checked on every frame, not just at the end: the passing texts hold digits only and,
        // before the finish, are no longer than the four digits of 2500.
        for (char c : text) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << '"' << text << '"';
        if (now() - from < 0.8 - 1e-6) {
            EXPECT_LE(text.size(), 4u);
        }
    }
    EXPECT_EQ(text, "2500");

    // Refresh shows the value stored now; a scramble still running is replaced.
    w.settings().setInt("Cash", 75);
    w.get<game::TextScramble>("Cash").Refresh();
    // The scramble to 75 is not half done when the next begins. The 0.85 s after the second call
    // outlast both, so a first one left running would have had time to write its own result.
    w.seconds(0.3);
    w.settings().setInt("Cash", 125000);
    w.get<game::TextScramble>("Cash").Refresh();
    w.seconds(0.85);
    EXPECT_EQ(text, "125000");
}

// With no stored value the amount counts as 0, which must replace the "9999" the element was
// loaded with.
TEST_F(TextScrambleTest, NoCashStoredShowsZero) {
    ASSERT_TRUE(w.loadJson("Menu", R"({"objects": [{"name": "Cash", "components": [
        {"type": "Text", "text": "9999"}, {"type": "TextScramble"}]}]})"));
    w.seconds(0.85);
    EXPECT_EQ(w.get<ui::Text>("Cash").text, "0");
}

// ---- drifting texts --------------------------------------------------------------------------

class TextPositionTest : public effectstest::EffectsTest {};

TEST_F(TextPositionTest, EachTextMovesToAWholeNumberSpotWithin150OfItsParentsOrigin) {
    constexpr int kTexts = 200;
    std::string children;
    for (int i = 0; i < kTexts; ++i)
        children += std::string(i ? ", " : "") + R"({"name": "T)" + std::to_string(i) +
                    R"(", "components": [{"type": "TextPosition"}]})";
    // Seeded before the load because the targets are drawn during it: they are read below before
    // any step has run.
    eng::Random::seed(77);
    ASSERT_TRUE(w.loadJson("Floating", R"({"objects": [{"name": "Parent", "position": [1000, 50, -300],
        "children": [)" + children + "]}]}"));
    // Drawn x, y, z in that order, each from -150 to 149.
    eng::Random::seed(77);
    eng::vec3 first;
    // Separate loop passes fix the order of the draws, which constructor arguments would not. T0
    // is the first child, so it takes the first three numbers.
    for (int k = 0; k < 3; ++k) first[k] = static_cast<float>(eng::Random::range(-150, 150));
    EXPECT_EQ(w.get<game::TextPosition>("Parent/T0").randomPos(), first);

    w.seconds(0.3);
    // Local positions leave the parent's offset out and start from zero, so the length is the
    // distance covered so far; it may not exceed the distance to the target.
    const eng::vec3 midway = w.find("Parent/T0").transform().localPosition();
    EXPECT_GT(glm::length(midway), 0.0f);
    EXPECT_LT(glm::length(midway), glm::length(first) + 1e-3f);
    w.seconds(0.35);
    // Starting from extremes the wrong way round lets the first text set both bounds.
    eng::vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < kTexts; ++i) {
        const std::string path = "Parent/T" + std::to_string(i);
        const eng::vec3 target = w.get<game::TextPosition>(path).randomPos();
        const eng::vec3 p = w.find(path).transform().localPosition();
        // Exact equality is meant: the movement has to end on the target itself, not close to it.
        EXPECT_EQ(p, target) << path;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[k], std::floor(p[k]));
            EXPECT_GE(p[k], -150.0f);
            EXPECT_LE(p[k], 149.0f);
        }
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Spread over the whole range, not stuck in a corner of it.
    for (int k = 0; k < 3; ++k) {
        // About one draw in six lies beyond 100 on a given side, so 200 texts all missing it is
        // practically impossible, and the fixed seed makes the outcome repeatable.
        EXPECT_LT(lo[k], -100.0f);
        EXPECT_GT(hi[k], 100.0f);
    }
}

}  // namespace
