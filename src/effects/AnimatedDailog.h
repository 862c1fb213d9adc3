#pragma once
// A typewriter: types `Strings` into `textArea` one character per step, `speed` seconds apart.
// A text that is not the last is emptied in the step that would show all but its last
// character, and the next one starts from empty at 0.045 seconds a step; the last text is typed
// out in full and stays. `TextComplete` (a control of the dialog) completes the text being typed,
// or, once it is complete, moves on to the next one.
//
// The objective dialog of a mission carries one on its story text; the mission controller puts
// the level's story into entry 0 on its first frame.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace game {

class AnimatedDailog : public eng::Component {
public:
    eng::Ref<ui::Text> textArea;       // where the typed text shows
    std::vector<std::string> Strings;  // typed in order; at least one
    float speed = 0.1f;                // seconds between steps; 0.045 once it has moved on by itself
    // Set whenever a dialog stands at the start of a text; never read.
    static inline eng::RunValue<bool> Fulltext{false};

    static void bind(eng::Binder<AnimatedDailog>& b);

    void onEnable() override;
    void update() override;

    eng::Routine DisplyTimer();
    void TextComplete();

    int stringIndex() const { return StringIndex; }
    int shownCharacters() const { return characterIndex; }

private:
    // The current text; empty when there is none (a dialog set up without texts).
    const std::string* current() const;

    int StringIndex = 0;     // not reset when the dialog is shown again
    int characterIndex = 0;  // characters the next step shows
};

// Characters (UTF-8 code points) in `s`, and the first `n` characters of it.
int characterCount(const std::string& s);
std::string firstCharacters(const std::string& s, int n);

}  // namespace game
