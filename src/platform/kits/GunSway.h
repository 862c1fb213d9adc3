#pragma once
// The held gun's life: it lags behind the look, bobs with each step, kicks back and up on every
// shot and dips out of view while it reloads. Put it on the object that holds the guns (the gun
// handler's); it moves that object about the place it had when play began, so whatever places
// the guns themselves (aiming raises them to the eye) works on top of it. While aiming, sway and
// bob shrink to a small share, so the sight stays steady.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace kits {

class Gun;

class GunSway : public eng::Component {
public:
    float sway = 0.004f;        // metres of lag per unit of look input ("Mouse X" / "Mouse Y")
    float maxSway = 0.03f;      // metres, either way
    float bob = 0.012f;         // metres up and down at a full walk
    float bobRate = 1.8f;       // steps a second at a full walk (5 m/s)
    float kick = 0.035f;        // metres back per shot
    float kickAngle = 4.0f;     // degrees the muzzle climbs per shot
    float recover = 12.0f;      // how fast a kick settles (per second)
    float reloadDrop = 0.12f;   // metres the gun dips while reloading
    float reloadTilt = 25.0f;   // degrees it rolls as it dips
    float aimedShare = 0.2f;    // of sway and bob while aiming

    static void bind(eng::Binder<GunSway>& b);
    void start() override;
    void lateUpdate() override;

    // Where the holder sits now, against its place at the start (for tests and the HUD).
    eng::vec3 offset() const { return offset_; }
    float pitch() const { return pitch_; }  // degrees, muzzle up
    float roll() const { return roll_; }

private:
    Gun* activeGun() const;

    eng::vec3 restPosition_{0.0f};
    eng::quat restRotation_{1, 0, 0, 0};
    eng::vec3 lastWorld_{0.0f};
    eng::vec3 swayNow_{0.0f};
    eng::vec3 offset_{0.0f};
    float kickBack_ = 0, kickUp_ = 0, drop_ = 0;
    float pitch_ = 0, roll_ = 0;
    float stepPhase_ = 0, walk_ = 0;
    const Gun* lastGun_ = nullptr;
    int lastShots_ = 0;
};

}  // namespace kits
