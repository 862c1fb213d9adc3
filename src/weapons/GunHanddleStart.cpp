/*
 * Prepares the handler's guns once, before the first of them is chosen. The switch comes last, so
 * the chosen gun already has its camera and normal field of view when the handler turns to it.
 */
#include "weapons/GunHanddleStart.h"

#include "state/GameSettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/render/Camera.h"
#include "state/GameManager.h"

namespace game {

void GunHanddleStart::bind(eng::Binder<GunHanddleStart>&) {}

void GunHanddleStart::start() {
    // Comes before the checks, so the audio settings apply even when the handler or its camera is
    // missing.
    settings::applyAudio();
    kits::GunHanddle* handler = getComponent<kits::GunHanddle>();
    if (!handler) {
        eng::setupError(*this, "needs a GunHanddle on its object");
        return;
    }
    if (handler->guns.empty()) handler->collectGuns();
    render::Camera* cam = handler->fpsCamera.get();
    if (!cam) {
        eng::setupError(*this, "the gun handler has no first-person camera");
        return;
    }
    for (const eng::Ref<kits::Gun>& ref : handler->guns) {
        kits::Gun* gun = ref.get();
        if (!gun) continue;
        gun->normalCamera = cam;
        gun->normalFOV = cam->fieldOfView;
    }
    handler->switchGun(GameManager::GunNum);
}

}  // namespace game
