#pragma once
// A component that does nothing: its first-frame and per-frame steps are empty, so it overrides
// neither (and never joins the engine's update list). Kept because scenes carry it.
#include "platform/engine/Engine.h"

namespace game {

class NewBehaviourScript : public eng::Component {
public:
    static void bind(eng::Binder<NewBehaviourScript>& b);
};

}  // namespace game
