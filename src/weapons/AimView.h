#pragma once
// What the player sees of the aim, on the player: the crosshair at the hip, the gun raised to the
// eye while "Aim" is held, and for a scoped gun the scope's view once it is up: the reticle over a
// black surround, the hold-over marks for the gun's bullet drop at the marked distances, the weapon
// camera (the gun model) off, and a slow sway of the view that holding the breath (LeftShift) steadies
// for `breathHold` seconds; out of breath, the sway is stronger until the breath is back. The mouse
// wheel steps the scope's zoom ("Mouse ScrollWheel" axis; away from the player zooms in).
//
// A charging animal close by shakes the view (stronger the closer it comes, within
// `shakeDistance`), whatever is in the hands.
//
// Guns without a scope aim down their sights: raised, zoomed by the gun, a small dot in place of the
// crosshair. The knife (no gun in the hands) shows nothing of it.
#include <vector>

#include "platform/engine/Engine.h"

namespace render {
class Camera;
}
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
namespace kits {
class Gun;
class GunHanddle;
class FirstPersonController;
}  // namespace kits

namespace game {

class GunSight;

class AimView : public eng::Component {
public:
    eng::Ref<kits::GunHanddle> guns;
    eng::Ref<kits::FirstPersonController> controller;
    eng::Ref<render::Camera> weaponCamera;                   // switched off while looking through a scope
    eng::Ref<eng::GameObject> crosshair;                     // shown at the hip
    eng::Ref<eng::GameObject> aimDot;                        // shown while aiming down sights
    eng::Ref<eng::GameObject> scopeOverlay;                  // shown through a scope
    eng::Ref<ui::Image> scopeImage;                          // takes the gun's reticle
    std::vector<eng::Ref<ui::RectTransform>> holdOverMarks;  // one per marked distance
    eng::Ref<eng::GameObject> breathBar;                     // shown while the breath is held or coming back
    eng::Ref<ui::Image> breathFill;                          // a filled image: the breath left
    float raiseTime = 0.2f;                                  // seconds from the hip to the eye
    float breathHold = 4.0f;                                 // seconds the breath can be held
    float breathRecover = 3.0f;                              // seconds from empty to full again
    float steadyShare = 0.12f;    // share of the sway left while the breath is held
    float winded = 1.8f;          // sway multiplier while out of breath
    float shakeDistance = 15.0f;  // a charge nearer than this shakes the view
    float shakeStrength = 0.8f;   // degrees of shake with the animal at the player

    static void bind(eng::Binder<AimView>& b);
    void update() override;
    void applySettings(bool aiming);
    void onDisable() override;

    float raise() const { return raise_; }  // 0 at the hip, 1 at the eye
    bool inScope() const { return inScope_; }
    bool holdingBreath() const { return holding_; }
    bool outOfBreath() const { return winded_; }
    float breath() const { return breath_; }        // 1 full, 0 spent
    eng::vec2 swayOffset() const { return sway_; }  // degrees: yaw, pitch
    eng::vec2 shakeOffset() const { return shake_; }
    float nearestCharge() const { return nearestCharge_; }  // units; very large with none

    // The canvas units below the reticle's centre at which a bullet of `gun` lands at `distance`
    // on a screen `canvasHeight` units high with a vertical field of view of `fov` degrees.
    static float holdOverOffset(const kits::Gun& gun, float distance, float fov, float canvasHeight);

private:
    void applyOffset();
    void updateShake(float dt);
    void showScope(bool on, const GunSight* sight);
    void placeMarks(const kits::Gun* gun, const GunSight* sight, float fov);

    float raise_ = 0.0f;
    bool inScope_ = false;
    bool holding_ = false;
    bool winded_ = false;
    float breath_ = 1.0f;
    float swayClock_ = 0.0f;
    eng::vec2 sway_{0.0f};
    eng::vec2 shake_{0.0f};
    eng::vec2 applied_{0.0f};  // the look offset handed to the controller so far
    float shakeClock_ = 0.0f;
    float scanIn_ = 0.0f;
    float nearestCharge_ = 1e30f;
    eng::Ref<kits::Gun> lastGun_;
};

}  // namespace game
