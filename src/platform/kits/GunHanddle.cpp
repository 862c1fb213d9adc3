#include "platform/kits/GunHanddle.h"

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/Gun.h"
#include "platform/render/Camera.h"

namespace kits {

void GunHanddle::bind(eng::Binder<GunHanddle>& b) {
    b.field("fpsCamera", &GunHanddle::fpsCamera);
    b.field("guns", &GunHanddle::guns);
    b.field("currentGunIndex", &GunHanddle::currentGunIndex);
    b.field("currentGun", &GunHanddle::currentGun);
    b.method("SwitchGun", &GunHanddle::SwitchGun);
    b.method("NextGun", &GunHanddle::NextGun);
}

namespace {
// A gun on the handler's own object is switched by its enabled flag: switching the object off would
// switch the handler off with it.
void show(GunHanddle& handler, Gun& gun, bool on) {
    if (&gun.gameObject() == &handler.gameObject())
        gun.setEnabled(on);
    else
        gun.gameObject().setActive(on);
}
}  // namespace

void GunHanddle::collectGuns() {
    guns.clear();
    for (Gun* g : gameObject().getComponentsInChildren<Gun>(false)) guns.emplace_back(g);
}

bool GunHanddle::switchGun(int index) {
    if (index < 0 || index >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(index)]) {
        eng::setupError(*this, "no gun " + std::to_string(index) + " among " + std::to_string(guns.size()));
        return false;
    }
    // Off first, so that the camera is handed over by the old gun before the new one takes it.
    for (size_t i = 0; i < guns.size(); ++i)
        if (Gun* g = guns[i].get(); g && static_cast<int>(i) != index) show(*this, *g, false);
    Gun* chosen = guns[static_cast<size_t>(index)].get();
    show(*this, *chosen, true);
    currentGunIndex = index;
    currentGun = chosen;
    return true;
}

void GunHanddle::NextGun() {
    if (guns.empty()) return;
    switchGun((currentGunIndex + 1) % static_cast<int>(guns.size()));
}

}  // namespace kits
