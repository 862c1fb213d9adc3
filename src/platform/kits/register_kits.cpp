#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/kits/BulletKit.h"
#include "platform/kits/FpsKit.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"

namespace kits {

void registerTypes() {
    audio::registerTypes();  // hit sounds add an AudioSource at run time
    auto& r = eng::TypeRegistry::instance();
    r.add<Bullet>("Bullet");
    r.add<HitReceiver>("HitReceiver");

    // The FPS and weapon kits refer to cameras, colliders, animators and texts in their fields.
    render::registerTypes();
    phys::registerTypes();
    anim::registerTypes();
    ui::registerTypes();
    r.add<CharacterMotor>("CharacterMotor");
    r.add<FirstPersonController>("FirstPersonController");
    r.add<Gun>("Gun");
    r.add<GunSway>("GunSway");
    r.add<GunHanddle>("GunHanddle");
    r.add<WeaponSelector>("WeaponSelector");
    r.add<PlayerController>("PlayerController");
    r.add<RaycastFirer>("RaycastFirer");
    r.add<GrenadeThrower>("GrenadeThrower");
    r.add<Grenade>("Grenade");
    r.add<Crate>("Crate");
    r.add<Explosive>("Explosive");
}

}  // namespace kits
