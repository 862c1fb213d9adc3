#pragma once
// The weapon kit's weapon selector, on the player: which weapon is in the hands, the ammunition
// table (one count per weapon), the count shown on screen, the grenades, and the aim overlay.
//
// Hiding a weapon broadcasts "doRetract" to its object and the objects below it, waits
// `hideDelay` (0.15) seconds and switches the object off; showing one switches it on and then
// broadcasts "doNormal" to it. Keys 1 to 3 pick weapons 0 to 2; "SelectWeapon" does it by name.
#include <vector>

#include "platform/engine/Engine.h"

namespace ui {
class Text;
}

namespace kits {

class WeaponSelector : public eng::Component {
public:
    static constexpr float kHideDelay = 0.15f;

    std::vector<eng::Ref<eng::GameObject>> weapons;
    int currentWeapon = 0;
    std::vector<int> ammo;          // stored count per weapon; made on first use when empty
    std::vector<int> startingAmmo;  // what a new table starts from (missing entries: 0)
    int currentAmmo = 0;            // the count shown on screen; each weapon writes its own
    int grenade = 3;                // grenades left
    // Seconds since the scene was loaded at the last throw; far in the past until one is thrown.
    float lastGrenadeThrowTime = -1000.0f;
    eng::Ref<eng::GameObject> aimOverlay;
    eng::Ref<ui::Text> ammoText;     // optional: shows currentAmmo ("" while it is negative)
    eng::Ref<ui::Text> grenadeText;  // optional: shows the grenades left
    float hideDelay = kHideDelay;

    static void bind(eng::Binder<WeaponSelector>& b);
    void start() override;
    void update() override;
    void onDisable() override;

    // Adds `amount` to the current weapon's stored count, making the table (one entry per
    // weapon, at least up to the current one) first when it is empty.
    void initAmmo(int amount);
    int storedAmmo(int weapon) const;
    void hideAim();
    void showAim();
    // Hides the current weapon and shows weapon `index`. Ignored while a switch runs, for the
    // weapon already in the hands, and (with an error line) for an index outside the list.
    void SelectWeapon(int index);
    bool switching() const { return switching_; }

private:
    eng::Routine switchTo(int index);

    bool switching_ = false;
};

}  // namespace kits
