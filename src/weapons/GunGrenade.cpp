/*
 * Runs a grenade throw as a coroutine started from a per-frame button check. update decides
 * whether a press may throw, stamps the selector's last throw time and starts throwOne, which
 * lowers the gun, shows the thrower, waits out its animation and puts both back. throwing_ and
 * loweredGun_ carry the state of the throw, and onDisable uses them to undo it half-way.
 */
#include "weapons/GunGrenade.h"

#include "platform/anim/AnimComponents.h"
#include "platform/engine/Log.h"
#include "platform/kits/BulletKit.h"
#include "platform/kits/FpsKit.h"
#include "platform/kits/GrenadeThrower.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/kits/PlayHold.h"
#include "platform/kits/WeaponSelector.h"
#include "weapons/knife.h"

namespace game {

void GunGrenade::bind(eng::Binder<GunGrenade>& b) {
    b.field("grenadethrower", &GunGrenade::grenadethrower);
    b.field("selector", &GunGrenade::selector);
    b.method("throwOne", &GunGrenade::throwOne);
}

void GunGrenade::setupError(const std::string& what) const {
    eng::Log::error("GunGrenade on \"" + gameObject().name() + "\": " + what);
}

void GunGrenade::update() {
    kits::WeaponSelector* inv = selector.get();
    if (!inv) {
        inv = gameObject().getComponentInParent<kits::WeaponSelector>();
        selector = inv;
    }
    const eng::Input& in = gameObject().engine().input();
    const bool pressed = in.getButton("ThrowGrenade");
    const bool held = kits::weaponsHeld();
    // Released, the button clears spent_; down while weapons are held, it sets it. Down during
    // normal play it keeps its value, so a press begun in a pause stays spent until the button is
    // let go.
    if (held || !pressed) spent_ = held && pressed;
    if (!pressed || spent_ || throwing_ || !inv) return;
    const float sinceLoad = eng::Time::timeSinceLevelLoad();
    if (inv->grenade < 1 || sinceLoad <= inv->lastGrenadeThrowTime + knife::kGrenadeSpacing) return;
    inv->lastGrenadeThrowTime = sinceLoad;
    spent_ = true;  // one throw per press
    startRoutine(throwOne());
}

eng::Routine GunGrenade::throwOne() {
    eng::GameObject* thrower = grenadethrower.get();
    if (!thrower) {
        setupError("grenadethrower is not set");
        co_return;
    }
    // Set only after the thrower check, so the early return above leaves update free to try again.
    throwing_ = true;
    // The gun is lowered for the throw: its zoom ends and it fires nothing until it is back.
    if (auto* h = getComponent<kits::GunHanddle>())
        if (kits::Gun* g = h->currentGun.get(); g && g->enabled()) {
            g->doRetract();
            g->setEnabled(false);
            // Remembered only if it was enabled, so a gun that was already off is not switched on
            // after the throw.
            loweredGun_ = g;
        }
    thrower->setActive(true);
    static const eng::MessageName kThrow("throwstuff");
    thrower->broadcastMessage(kThrow);
    // The throw lasts its animation's state, known once the thrower is awake.
    std::optional<float> length;
    // The handle is read again because the broadcast runs other code, which may have removed the
    // thrower.
    if (eng::GameObject* t = grenadethrower.get()) {
        auto* animator = t->getComponent<anim::AnimatorComponent>();
        if (!animator) animator = t->getComponentInChildren<anim::AnimatorComponent>(true);
        if (animator) length = animator->stateLength(kits::GrenadeThrower::kThrowState);
    }
    if (!length) {
        setupError("the grenade thrower has no \"throwAnim\" state");
        // A wait of zero still reaches the clean-up below, so the gun is not left disabled.
        length = 0.0f;
    }
    co_await eng::Seconds(*length);
    if (eng::GameObject* t = grenadethrower.get()) t->setActive(false);
    if (eng::Component* g = loweredGun_.get()) g->setEnabled(true);
    loweredGun_ = {};
    throwing_ = false;
}

// Put away mid-throw (the knife taken out): the gun comes back to use, the thrower goes.
void GunGrenade::onDisable() {
    if (throwing_)
        if (eng::GameObject* t = grenadethrower.get()) t->setActive(false);
    if (eng::Component* g = loweredGun_.get()) g->setEnabled(true);
    loweredGun_ = {};
    throwing_ = false;
    spent_ = false;
}

}  // namespace game
