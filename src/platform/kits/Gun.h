#pragma once
// The FPS kit's gun. While its object is active it reads the controls every frame:
//
//   "Fire1" (held, or its axis above 0.1)  fires bullets of the bullet kit from its normal
//       camera along the camera's forward axis, at most `fireRate` shots a second (one per press
//       when not automatic), while the magazine holds rounds; an empty magazine starts a reload
//   "Aim" (the same test)                   zooms the normal camera's field of view toward
//       `zoomFOV`; let go, it returns to the stored normal field of view `normalFOV`
//   "Reload" button or the R key            reloads from the reserve
//   "Melee" button                          melee strike
//
// A melee strike switches the melee attachment's object on, broadcasts "melee" to it and the
// objects below it, waits the length of the attachment's default clip (its Animation
// component's) and switches it off again. No shot is fired meanwhile.
//
// While play is held (kits::weaponsHeld: paused, a dialog, an ad) the gun neither fires, strikes
// nor reloads, and a trigger pulled meanwhile fires only after it is let go and pulled again.
//
// Each shot shows the fire effect's object anew (off, then on, so that its components see an
// enable) for `fireEffectTime` seconds. Switching the gun off ends a zoom at once: the camera
// gets its normal field of view back. The weapon selector above the gun, if any, shows the
// rounds left in the magazine, and its aim overlay while the gun zooms.
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/kits/Bullet.h"

namespace render {
class Camera;
}
namespace audio {
class AudioSource;
}

namespace kits {

class Gun : public eng::Component {
public:
    // Bullets.
    int damage = 25;
    int hitForce = 200;
    float blastRadius = 10.0f;  // animals within this distance of a struck point are provoked
    float range = 1000.0f;
    float bulletSpeed = 0.0f;    // 0: hitscan
    float bulletGravity = 0.0f;  // units/s^2 a travelling bullet falls by (a rifle's drop at range)
    int penetration = 0;
    float spread = 0.0f;         // largest sideways and upward offset of a shot's direction
    std::vector<int> hitLayers;  // empty: everything but "Ignore Raycast", the player and weapons
    int projectiles = 1;         // bullets per shot (a shotgun fires several)
    // Rate and magazine.
    float fireRate = 5.0f;  // shots per second
    bool automatic = true;  // false: one shot per press of "Fire1"
    int magazineSize = 30;
    int ammoInMagazine = 30;
    int reserveAmmo = 120;  // negative: unlimited
    float reloadTime = 1.5f;
    // Camera.
    eng::Ref<render::Camera> normalCamera;  // the camera it fires from and zooms
    float normalFOV = 60.0f;                // the field of view it returns to after a zoom
    float zoomFOV = 30.0f;
    float zoomSpeed = 10.0f;  // share of the remaining difference closed per second (x dt, at most all)
    // Parts.
    eng::Ref<eng::GameObject> meleeAttachment;
    eng::Ref<eng::GameObject> fireEffect;
    float fireEffectTime = 0.05f;
    eng::Ref<audio::AudioSource> audioSource;
    audio::ClipRef fireSound;
    audio::ClipRef reloadSound;
    // Objects sent "Play" on every shot, whatever else they do: smoke that outlives the flash,
    // an ejected shell, a tracer. They stay switched on, so what they emitted goes on showing.
    std::vector<eng::Ref<eng::GameObject>> shotEffects;

    static void bind(eng::Binder<Gun>& b);
    void update() override;
    void onDisable() override;

    // One shot now, whatever the controls (false when reloading, in a melee strike or empty).
    bool Fire();
    // Starts a reload unless one runs, the magazine is full or the reserve is empty.
    void Reload();
    // Starts a melee strike unless one runs or there is no attachment.
    void MeleeStrike();
    // Answers of a weapon the selector hides and shows: a hidden gun stops zooming.
    void doRetract();
    void doNormal();

    BulletSettings bulletSettings() const;
    uint32_t layerMask() const;
    bool aiming() const { return aiming_; }
    bool reloading() const { return reloading_; }
    bool inMelee() const { return melee_; }
    int shotsFired() const { return shots_; }

private:
    eng::Routine reloadRoutine();
    eng::Routine meleeRoutine();
    void updateZoom(float dt);
    void showAimOverlay(bool on);
    void endZoom();

    bool aiming_ = false;
    bool zoomed_ = false;  // the camera is off its normal field of view because of this gun
    bool reloading_ = false;
    bool melee_ = false;
    bool firePressedBefore_ = false;
    bool triggerSpent_ = false;  // pulled while play was held: fires nothing until let go
    double nextShotTime_ = 0;
    double effectUntil_ = -1;
    int shots_ = 0;
};

}  // namespace kits
