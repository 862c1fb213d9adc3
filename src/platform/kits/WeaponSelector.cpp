/*
 * Swaps the weapon in the hands by switching objects on and off in a timed routine, and keeps the
 * counts and texts that go with it. start() brings the scene into line with currentWeapon; after
 * that the number keys and SelectWeapon share the same checks before switchTo is started.
 * switching_ is up while the routine runs and turns away further requests made through
 * SelectWeapon. The stored table and the count on screen are separate: nothing here copies one
 * into the other.
 */
#include "platform/kits/WeaponSelector.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/ui/Text.h"

namespace kits {

void WeaponSelector::bind(eng::Binder<WeaponSelector>& b) {
    b.field("weapons", &WeaponSelector::weapons);
    b.field("currentWeapon", &WeaponSelector::currentWeapon);
    b.field("ammo", &WeaponSelector::ammo);
    b.field("startingAmmo", &WeaponSelector::startingAmmo);
    b.field("currentAmmo", &WeaponSelector::currentAmmo);
    b.field("grenade", &WeaponSelector::grenade);
    b.field("lastGrenadeThrowTime", &WeaponSelector::lastGrenadeThrowTime);
    b.field("aimOverlay", &WeaponSelector::aimOverlay);
    b.field("ammoText", &WeaponSelector::ammoText);
    b.field("grenadeText", &WeaponSelector::grenadeText);
    b.field("hideDelay", &WeaponSelector::hideDelay);
    b.method("SelectWeapon", &WeaponSelector::SelectWeapon);
    b.method("initAmmo", &WeaponSelector::initAmmo);
    b.method("hideAim", &WeaponSelector::hideAim);
    b.method("showAim", &WeaponSelector::showAim);
    b.method("switchTo", &WeaponSelector::switchTo);
}

void WeaponSelector::start() {
    // Only the weapon in the hands is out; the others wait switched off.
    for (size_t i = 0; i < weapons.size(); ++i)
        if (eng::GameObject* w = weapons[i].get(); w && static_cast<int>(i) != currentWeapon)
            w->setActive(false);
    // Done after the loop, so that an object listed twice still ends up switched on.
    if (currentWeapon >= 0 && currentWeapon < static_cast<int>(weapons.size()))
        if (eng::GameObject* w = weapons[static_cast<size_t>(currentWeapon)].get()) w->setActive(true);
}

void WeaponSelector::update() {
    const eng::Input& in = gameObject().engine().input();
    static constexpr eng::Key kKeys[] = {eng::Key::Num1, eng::Key::Num2, eng::Key::Num3};
    // A key for a slot beyond the list is dropped here, so it does not raise the set-up error that
    // SelectWeapon reports.
    for (int i = 0; i < 3; ++i)
        if (in.getKeyDown(kKeys[i]) && i < static_cast<int>(weapons.size())) SelectWeapon(i);
    if (ui::Text* t = ammoText.get())
        t->setText(currentAmmo < 0 ? std::string() : std::to_string(currentAmmo));
    if (ui::Text* t = grenadeText.get()) t->setText(std::to_string(grenade));
}

// The switch routine stops with the object; a later switch must not wait for it.
void WeaponSelector::onDisable() {
    switching_ = false;
}

void WeaponSelector::initAmmo(int amount) {
    if (ammo.empty()) {
        // The table must reach the current weapon even past the end of the list: 2 weapons with
        // current weapon 4 give max(2, 5) = 5 entries. A negative index counts as 0, so that the
        // cast cannot wrap to a huge size.
        const size_t n = std::max(weapons.size(), static_cast<size_t>(std::max(currentWeapon, 0)) + 1);
        ammo.assign(n, 0);
        for (size_t i = 0; i < n && i < startingAmmo.size(); ++i) ammo[i] = startingAmmo[i];
    }
    if (currentWeapon < 0) {
        eng::setupError(*this, "no current weapon to give ammunition to");
        return;
    }
    // A table filled in beforehand may be too short; it grows with zeros and keeps its counts.
    if (static_cast<size_t>(currentWeapon) >= ammo.size())
        ammo.resize(static_cast<size_t>(currentWeapon) + 1, 0);
    // The amount goes on top of the starting count: 30 at the start and 10 here make 40.
    ammo[static_cast<size_t>(currentWeapon)] += amount;
}

int WeaponSelector::storedAmmo(int weapon) const {
    return weapon >= 0 && weapon < static_cast<int>(ammo.size()) ? ammo[static_cast<size_t>(weapon)] : 0;
}

void WeaponSelector::hideAim() {
    if (eng::GameObject* o = aimOverlay.get()) o->setActive(false);
}

void WeaponSelector::showAim() {
    if (eng::GameObject* o = aimOverlay.get()) o->setActive(true);
}

void WeaponSelector::SelectWeapon(int index) {
    if (switching_ || index == currentWeapon) return;
    // An empty slot inside the list is refused like an index outside it.
    if (index < 0 || index >= static_cast<int>(weapons.size()) || !weapons[static_cast<size_t>(index)]) {
        eng::setupError(*this, "no weapon " + std::to_string(index));
        return;
    }
    startRoutine(switchTo(index));
}

eng::Routine WeaponSelector::switchTo(int index) {
    switching_ = true;
    static const eng::MessageName kRetract("doRetract");
    static const eng::MessageName kNormal("doNormal");
    if (currentWeapon >= 0 && currentWeapon < static_cast<int>(weapons.size())) {
        if (eng::GameObject* old = weapons[static_cast<size_t>(currentWeapon)].get()) {
            old->broadcastMessage(kRetract);
            // The wait happens only when there is an old weapon to put away.
            co_await eng::Seconds(hideDelay);
            // Looked up again after the wait, because the object may have been removed meanwhile
            // and the earlier pointer would then be stale.
            if (eng::GameObject* still = weapons[static_cast<size_t>(currentWeapon)].get())
                still->setActive(false);
        }
    }
    // Changed only after the wait, so ammunition added during the retract still goes to the old
    // weapon.
    currentWeapon = index;
    if (index >= 0 && index < static_cast<int>(weapons.size())) {
        if (eng::GameObject* w = weapons[static_cast<size_t>(index)].get()) {
            w->setActive(true);
            w->broadcastMessage(kNormal);
        }
    }
    switching_ = false;
}

}  // namespace kits
