#pragma once
// Grenades with a gun in the hands, on the gun handler's object: "ThrowGrenade" (G) lowers the gun
// (its zoom ends and it holds fire), switches the grenade thrower on, sends it "throwstuff" and
// switches it off again when its "throwAnim" state has played, as the knife's throw does. The
// knife and the guns share the selector's grenades and its spacing between two throws.
//
// No throw while play is held (paused, a dialog, an ad), with no grenade left, or within
// knife::kGrenadeSpacing of the last throw; a press held through any of those is spent.
#include "platform/engine/Engine.h"

namespace kits {
class WeaponSelector;
}

namespace game {

class GunGrenade : public eng::Component {
public:
    eng::Ref<eng::GameObject> grenadethrower;  // the thrower object (a GrenadeThrower and its Animator)
    eng::Ref<kits::WeaponSelector> selector;   // the grenades; empty: the one above this object

    static void bind(eng::Binder<GunGrenade>& b);
    void update() override;
    void onDisable() override;

    bool throwing() const { return throwing_; }

private:
    eng::Routine throwOne();
    void setupError(const std::string& what) const;

    bool throwing_ = false;
    bool spent_ = false;
    eng::Ref<eng::Component> loweredGun_;
};

}  // namespace game
