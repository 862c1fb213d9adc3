#pragma once
// Shows the player's cash on the text element of its own object: the stored "Cash" scrambles
// into place over 0.8 seconds (digits not revealed yet show random numerals), each time the
// component is enabled and on Refresh.
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace game {

class TextScramble : public eng::Component {
public:
    static constexpr float kSeconds = 0.8f;

    static void bind(eng::Binder<TextScramble>& b);

    void onEnable() override;
    void Refresh();

private:
    tween::Handle tween_;  // the running scramble; a new one replaces it
};

}  // namespace game
