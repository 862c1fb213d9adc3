/*
 * Fills the shared type registry with the weapons' component types, after those of the kits. A
 * scene object's "type" entry picks its component by the text name given here, so this has to run
 * before a scene that uses these types is loaded.
 */
#include "weapons/register_weapons.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/kits/BulletKit.h"
#include "platform/kits/FpsKit.h"
#include "platform/render/Camera.h"
#include "weapons/AimView.h"
#include "weapons/BarrierDestroyer.h"
#include "weapons/CharacterIK.h"
#include "weapons/GunFire.h"
#include "weapons/GunGrenade.h"
#include "weapons/GunHanddleStart.h"
#include "weapons/GunSight.h"
#include "weapons/Hit_Body.h"
#include "weapons/explosionForce.h"
#include "weapons/knife.h"
#include "weapons/meleeWeapon.h"

namespace game {

void registerWeapons() {
    kits::registerTypes();  // the kits the weapons are built on
    auto& r = eng::TypeRegistry::instance();
    // The text is the lookup key, so respelling one, even GunHanddleStart, breaks the scenes that
    // use it.
    r.add<knife>("knife");
    r.add<meleeWeapon>("meleeWeapon");
    r.add<explosionForce>("explosionForce");
    r.add<GunFire>("GunFire");
    r.add<GunHanddleStart>("GunHanddleStart");
    r.add<CharacterIK>("CharacterIK");
    r.add<Hit_Body>("Hit_Body");
    r.add<BarrierDestroyer>("BarrierDestroyer");
    r.add<GunSight>("GunSight");
    r.add<GunGrenade>("GunGrenade");
    r.add<AimView>("AimView");
}

}  // namespace game
