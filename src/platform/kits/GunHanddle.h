#pragma once
// The FPS kit's gun handler: the first-person camera, the guns, and which one is in the hands.
// A switch activates the gun at an index, deactivates the others and makes it the current gun.
//
// What happens at the start of a mission (hand the camera to every gun, switch to the chosen
// one) is the game's and runs from the game's own component on the handler's object; the handler
// itself does nothing on its first frame.
#include <vector>

#include "platform/engine/Engine.h"

namespace render {
class Camera;
}

namespace kits {

class Gun;

class GunHanddle : public eng::Component {
public:
    eng::Ref<render::Camera> fpsCamera;  // the first-person camera
    std::vector<eng::Ref<Gun>> guns;     // in the gun shop's order
    int currentGunIndex = 0;
    eng::Ref<Gun> currentGun;

    static void bind(eng::Binder<GunHanddle>& b);

    // Fills `guns` with every gun on the handler's object and its active descendants, in
    // hierarchy order (inactive ones are left out).
    void collectGuns();
    // Activates the gun at `index`, deactivates the others and makes it current. An index outside
    // the list is a set-up error: one error line, nothing changes, false.
    bool switchGun(int index);
    void SwitchGun(int index) { switchGun(index); }
    void NextGun();
};

}  // namespace kits
