#include "weapons/AimView.h"

#include "platform/engine/Settings.h"
#include "state/GameSettings.h"
#include "state/Keys.h"

#include <algorithm>
#include <cmath>

#include "creatures/DamageManager.h"
#include "platform/kits/Bullet.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/kits/PlayHold.h"
#include "platform/kits/VirtualInput.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "weapons/GunSight.h"

namespace game {

void AimView::bind(eng::Binder<AimView>& b) {
    b.field("guns", &AimView::guns);
    b.field("controller", &AimView::controller);
    b.field("weaponCamera", &AimView::weaponCamera);
    b.field("crosshair", &AimView::crosshair);
    b.field("aimDot", &AimView::aimDot);
    b.field("scopeOverlay", &AimView::scopeOverlay);
    b.field("scopeImage", &AimView::scopeImage);
    b.field("holdOverMarks", &AimView::holdOverMarks);
    b.field("breathBar", &AimView::breathBar);
    b.field("breathFill", &AimView::breathFill);
    b.field("raiseTime", &AimView::raiseTime);
    b.field("breathHold", &AimView::breathHold);
    b.field("breathRecover", &AimView::breathRecover);
    b.field("steadyShare", &AimView::steadyShare);
    b.field("winded", &AimView::winded);
    b.field("shakeDistance", &AimView::shakeDistance);
    b.field("shakeStrength", &AimView::shakeStrength);
}

namespace {
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get(); g && g->activeSelf() != on) g->setActive(on);
}
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

float AimView::holdOverOffset(const kits::Gun& gun, float distance, float fov, float canvasHeight) {
    const float drop = kits::bulletDrop(gun.bulletSpeed, gun.bulletGravity, distance);
    if (drop <= 0 || distance <= 0 || fov <= 0) return 0.0f;
    const float halfView = std::tan(glm::radians(fov) * 0.5f);
    return drop / distance / halfView * canvasHeight * 0.5f;
}

// The settings screen's look and view, read each frame so that a change in the pause dialog holds
// at once: the aiming share of the sensitivity while aiming and the field of view every gun returns
// to (and the camera holds when no gun is out). No stored field of view
// leaves the scene's own.
void AimView::applySettings(bool aiming) {
    // The inverted look the controller reads from the store itself, for mouse, pad and touch alike.
    if (kits::FirstPersonController* c = controller.get())
        c->lookScale = aiming ? settings::value(keys::AimSensitivity) : 1.0f;
    if (!gameObject().engine().settings().has(keys::FieldOfView)) return;
    const float fov = settings::value(keys::FieldOfView);
    kits::GunHanddle* h = guns.get();
    if (!h) return;
    for (const eng::Ref<kits::Gun>& ref : h->guns)
        if (kits::Gun* g = ref.get()) g->normalFOV = fov;
    kits::Gun* current = h->currentGun.get();
    if (render::Camera* cam = h->fpsCamera.get(); cam && !(current && current->isActiveAndEnabled()))
        cam->fieldOfView = fov;
}

void AimView::update() {
    const float dt = eng::Time::deltaTime();
    eng::Input& in = gameObject().engine().input();

    kits::Gun* gun = nullptr;
    if (kits::GunHanddle* h = guns.get())
        if (kits::Gun* g = h->currentGun.get(); g && g->isActiveAndEnabled()) gun = g;
    GunSight* sight = gun ? gun->gameObject().getComponent<GunSight>() : nullptr;

    if (gun != lastGun_.get()) {
        // A new gun comes up from the hip.
        raise_ = 0.0f;
        lastGun_ = gun;
    }
    // The control as well as the gun's own answer: the gun may run after this in the frame.
    const bool aiming = gun && gun->aiming() && kits::virtualPressed(in, "Aim");
    applySettings(aiming);
    const float rate = raiseTime > 0 ? dt / raiseTime : 1.0f;
    raise_ = std::clamp(raise_ + (aiming ? rate : -rate), 0.0f, 1.0f);

    if (gun && sight) {
        const eng::vec3 pose = glm::mix(sight->hipPosition(), sight->aimPosition, smooth(raise_));
        gun->transform().setLocalPosition(pose);
    }

    const bool scopeUp = aiming && sight && sight->scoped() && raise_ >= 0.8f;
    if (scopeUp != inScope_) showScope(scopeUp, sight);
    show(crosshair, gun && raise_ < 0.5f);
    show(aimDot, gun && !(sight && sight->scoped()) && raise_ >= 0.5f);

    // The wheel steps the zoom while aiming; the gun eases its camera there.
    if (aiming && sight && !kits::weaponsHeld()) {
        const float wheel = in.getAxis("Mouse ScrollWheel");
        const int by = wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
        if (!sight->zoomSteps.empty()) gun->zoomFOV = sight->stepZoom(by, gun->zoomFOV);
    }

    // Breath: held with LeftShift in the scope, spent in breathHold seconds; once spent it must
    // come back whole before it can be held again.
    const bool wantsHold = inScope_ && in.getKey(eng::Key::LeftShift);
    holding_ = wantsHold && !winded_ && breath_ > 0.0f;
    if (holding_) {
        breath_ = std::max(0.0f, breath_ - (breathHold > 0 ? dt / breathHold : 1.0f));
        if (breath_ <= 0.0f) {
            winded_ = true;
            holding_ = false;
        }
    } else {
        breath_ = std::min(1.0f, breath_ + (breathRecover > 0 ? dt / breathRecover : 1.0f));
        if (breath_ >= 1.0f) winded_ = false;
    }
    show(breathBar, inScope_ && (holding_ || breath_ < 1.0f));
    if (ui::Image* fill = breathFill.get()) {
        fill->setFillAmount(breath_);
        fill->color = winded_ ? eng::Color{0.95f, 0.35f, 0.2f, 0.9f} : eng::Color{0.9f, 0.95f, 1.0f, 0.85f};
    }

    // Sway through the scope: two slow waves per axis, so it never quite repeats.
    eng::vec2 wanted{0.0f};
    if (inScope_ && sight && dt > 0) {
        swayClock_ += dt;
        const float t = swayClock_;
        const float share = holding_ ? steadyShare : winded_ ? winded : 1.0f;
        wanted = sight->sway * share *
                 eng::vec2(std::sin(t * 0.9f) * 0.7f + std::sin(t * 2.3f + 1.0f) * 0.3f,
                           std::sin(t * 1.3f + 0.5f) * 0.6f + std::sin(t * 0.5f + 2.0f) * 0.4f);
        // Held breath brings the aim to rest gently rather than in one frame.
        wanted = glm::mix(sway_, wanted, std::clamp(6.0f * dt, 0.0f, 1.0f));
    } else if (dt > 0) {
        wanted = glm::mix(sway_, eng::vec2(0.0f), std::clamp(8.0f * dt, 0.0f, 1.0f));
        if (glm::length(wanted) < 1e-4f) wanted = eng::vec2(0.0f);
    } else {
        wanted = sway_;
    }
    sway_ = wanted;
    updateShake(dt);
    applyOffset();

    if (inScope_) {
        const render::Camera* cam = gun ? gun->normalCamera.get() : nullptr;
        placeMarks(gun, sight, cam ? cam->fieldOfView : 60.0f);
    }
}

void AimView::applyOffset() {
    const eng::vec2 total = sway_ + shake_;
    const eng::vec2 by = total - applied_;
    applied_ = total;
    if (by == eng::vec2(0.0f)) return;
    // Only the change is handed to the controller, so the player's own look is kept as it is.
    if (kits::FirstPersonController* c = controller.get()) c->setLook(c->yaw() + by.x, c->pitch() + by.y);
}

void AimView::updateShake(float dt) {
    if (dt <= 0) return;
    // The animals are looked through a few times a second, not every frame.
    scanIn_ -= dt;
    if (scanIn_ <= 0) {
        scanIn_ = 0.1f;
        nearestCharge_ = 1e30f;
        const eng::vec3 me = transform().position();
        for (const DamageManager* d : eng::findObjectsOfType<DamageManager>())
            if (d->attack && !d->isDead())
                nearestCharge_ = std::min(nearestCharge_, glm::length(d->transform().position() - me));
    }
    const float near =
        shakeDistance > 0 ? std::clamp(1.0f - nearestCharge_ / shakeDistance, 0.0f, 1.0f) : 0.0f;
    if (near <= 0) {
        shake_ = eng::vec2(0.0f);
        shakeClock_ = 0.0f;
        return;
    }
    shakeClock_ += dt;
    const float t = shakeClock_;
    shake_ = shakeStrength * near * near * eng::vec2(std::sin(t * 31.0f), std::sin(t * 23.0f + 1.3f) * 0.7f);
}

void AimView::showScope(bool on, const GunSight* sight) {
    inScope_ = on;
    if (on && sight)
        if (ui::Image* img = scopeImage.get()) img->sprite = sight->scope;
    show(scopeOverlay, on);
    if (render::Camera* wc = weaponCamera.get()) wc->setEnabled(!on);
    if (!on) {
        holding_ = false;
        swayClock_ = 0.0f;
    }
}

void AimView::placeMarks(const kits::Gun* gun, const GunSight* sight, float fov) {
    float above = 0.0f;
    for (size_t i = 0; i < holdOverMarks.size(); ++i) {
        ui::RectTransform* mark = holdOverMarks[i].get();
        if (!mark) continue;
        float offset = 0.0f;
        if (gun && sight && i < sight->holdOverDistances.size()) {
            const ui::Canvas* canvas = mark->gameObject().getComponentInParent<ui::Canvas>();
            float height = 1080.0f;
            if (canvas) {
                const ui::Gui& g = ui::Gui::of(gameObject().engine());
                const float scale = canvas->scaleFor(static_cast<float>(g.screenWidth()),
                                                     static_cast<float>(g.screenHeight()));
                if (scale > 0) height = static_cast<float>(g.screenHeight()) / scale;
            }
            offset = holdOverOffset(*gun, sight->holdOverDistances[i], fov, height);
        }
        // Marks closer than a few units to the centre would sit on the crosshair: hidden. A
        // distance is written beside its mark only where it has room from the one above.
        const bool on = offset >= 4.0f;
        if (mark->gameObject().activeSelf() != on) mark->gameObject().setActive(on);
        mark->anchoredPosition = eng::vec2(0.0f, -offset);
        const bool room = offset - above >= 20.0f;
        for (eng::Transform* c : mark->transform().children())
            if (c->gameObject().activeSelf() != room) c->gameObject().setActive(room);
        if (on) above = offset;
    }
}

void AimView::onDisable() {
    if (inScope_) showScope(false, nullptr);
    sway_ = shake_ = eng::vec2(0.0f);
    applyOffset();
    raise_ = 0.0f;
}

}  // namespace game
