/*
 * Types texts step by step from a timed routine. DisplyTimer and TextComplete share two counters,
 * the current text and the characters to show next, and TextComplete only moves these: the label
 * itself is written in the routine's next step.
 */
#include "effects/AnimatedDailog.h"

#include "platform/tween/TextReveal.h"

namespace game {

namespace {
constexpr float kFollowOnSpeed = 0.045f;  // seconds a step once the typewriter moves on by itself
}

// Steps by the byte length of each character, so "né", three bytes long, counts as 2.
int characterCount(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); i += tween::utf8Length(s, i)) ++n;
    return n;
}

std::string firstCharacters(const std::string& s, int n) {
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) i += tween::utf8Length(s, i);
    return s.substr(0, i);
}

void AnimatedDailog::bind(eng::Binder<AnimatedDailog>& b) {
    b.field("textArea", &AnimatedDailog::textArea);
    b.field("Strings", &AnimatedDailog::Strings);
    b.field("speed", &AnimatedDailog::speed);
    b.method("TextComplete", &AnimatedDailog::TextComplete);
    b.method("DisplyTimer", &AnimatedDailog::DisplyTimer);
}

void AnimatedDailog::onEnable() {
    // The routine runs to its first wait at once, so the reset below comes before its first step.
    startRoutine(DisplyTimer());
    characterIndex = 0;
}

void AnimatedDailog::update() {
    if (characterIndex == 0) Fulltext = true;
}

const std::string* AnimatedDailog::current() const {
    if (StringIndex < 0 || static_cast<size_t>(StringIndex) >= Strings.size()) return nullptr;
    return &Strings[static_cast<size_t>(StringIndex)];
}

// Runs without end: on the last text the index stops at one past the length and later steps do
// nothing.
eng::Routine AnimatedDailog::DisplyTimer() {
    for (;;) {
        co_await eng::Seconds(speed);
        const std::string* text = current();
        if (!text) continue;  // no texts: a set-up error, nothing to type
        const int n = characterCount(*text);
        if (characterIndex > n) continue;
        if (ui::Text* area = textArea.get()) area->text = firstCharacters(*text, characterIndex);
        ++characterIndex;
        const bool last = static_cast<size_t>(StringIndex) + 1 >= Strings.size();
        // With "ABC" the steps show nothing, "A" and "AB"; the index is then 3, so the text is
        // cleared within that same step. After TextComplete has set the index to 3, the next step
        // shows "ABC" and leaves 4, which misses this test, so the full text waits for another
        // call.
        if (!last && characterIndex == n) {
            if (ui::Text* area = textArea.get()) area->text.clear();
            speed = kFollowOnSpeed;
            ++StringIndex;
            characterIndex = 0;
        }
    }
}

void AnimatedDailog::TextComplete() {
    const std::string* text = current();
    if (!text) return;
    const int n = characterCount(*text);
    if (characterIndex < n) {
        characterIndex = n;
    } else if (static_cast<size_t>(StringIndex) + 1 < Strings.size()) {
        ++StringIndex;
        characterIndex = 0;
        Fulltext = true;
    }
}

}  // namespace game
