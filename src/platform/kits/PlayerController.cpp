/*
 * Works out the run flag afresh each frame from input, ground contact and the dead flag, while
 * damage arrives separately and takes health down to a death that nothing here undoes.
 */
#include "platform/kits/PlayerController.h"

#include <algorithm>

#include "platform/kits/FirstPersonController.h"
#include "platform/physics/CharacterController.h"

namespace kits {

void PlayerController::bind(eng::Binder<PlayerController>& b) {
    b.field("running", &PlayerController::running);
    b.field("hp", &PlayerController::hp);
    b.field("dead", &PlayerController::dead);
    b.method("Damage", &PlayerController::Damage);
}

void PlayerController::update() {
    const eng::Input& in = gameObject().engine().input();
    const bool wantsRun = in.getButton("Run") || in.getKey(eng::Key::LeftShift);
    const bool forward = in.getAxis("Vertical") > 0.1f;
    // An object without a character controller counts as grounded, so it can still run.
    const auto* cc = getComponent<phys::CharacterController>();
    running = !dead && wantsRun && forward && (!cc || cc->isGrounded());
}

void PlayerController::Damage(float amount) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (dead || !(amount > 0)) return;
    hp = std::max(hp - amount, 0.0f);
    if (hp > 0) return;
    dead = true;
    running = false;
    // The controller on this object comes first; the shared instance is the fallback.
    if (FirstPersonController* fpc = getComponent<FirstPersonController>())
        fpc->showBloodOverlay();
    else if (FirstPersonController* any = FirstPersonController::instance.get())
        any->showBloodOverlay();
}

}  // namespace kits
