#pragma once
// Switches its own object off 2 seconds (game time) after each time it is switched on, such as a
// kill notice that shows for a moment.
#include "platform/engine/Engine.h"

namespace game {

class AutoDeactivate : public eng::Component {
public:
    static constexpr float kSeconds = 2.0f;

    static void bind(eng::Binder<AutoDeactivate>& b);

    void onEnable() override;
    void Deactivate();
};

}  // namespace game
