#include "effects/TextScramble.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/ui/Text.h"
#include "state/Cash.h"

namespace game {

void TextScramble::bind(eng::Binder<TextScramble>& b) {
    b.method("Refresh", &TextScramble::Refresh);
}

void TextScramble::onEnable() {
    Refresh();
}

void TextScramble::Refresh() {
    auto* text = getComponent<ui::Text>();
    if (!text) {
        eng::setupError(*this, "has no Text on its object");
        return;
    }
    // Two scrambles on one text would fight over it; the newest value wins.
    tween_.kill();
    tween_ = tween::text(*text, std::to_string(cash()), kSeconds, true, tween::ScrambleMode::Numerals);
}

}  // namespace game
