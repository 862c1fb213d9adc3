#pragma once
// The weapon kit's player controller, on the player: whether the player runs (the "Run" button or
// the left Shift key held while moving forward), the player's health, and its answer to "Damage".
// Running hands the motor its run speed when a CharacterMotor sits on the same object.
#include "platform/engine/Engine.h"

namespace kits {

class PlayerController : public eng::Component {
public:
    bool running = false;  // written every frame
    float hp = 100.0f;
    bool dead = false;

    static void bind(eng::Binder<PlayerController>& b);
    void update() override;

    // Takes damage (a negative amount heals nothing). At 0 the player is dead and the first-person
    // controller's blood overlay is shown; later damage changes nothing.
    void Damage(float amount);
};

}  // namespace kits
