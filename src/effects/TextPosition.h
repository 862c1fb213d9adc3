#pragma once
// Sends its object, when created, to a random spot up to 150 units from its parent's origin on
// each axis (whole numbers from -150 to 149), with a 0.6-second local move.
#include "platform/engine/Engine.h"

namespace game {

class TextPosition : public eng::Component {
public:
    static constexpr int kRange = 150;
    static constexpr float kSeconds = 0.6f;

    static void bind(eng::Binder<TextPosition>& b);

    void awake() override;

    const eng::vec3& randomPos() const { return RandomPos; }

private:
    eng::vec3 RandomPos{0.0f};
};

}  // namespace game
