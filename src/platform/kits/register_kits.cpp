#include "platform/audio/AudioSystem.h"
#include "platform/kits/BulletKit.h"

namespace kits {

void registerTypes() {
    audio::registerTypes();  // hit sounds add an AudioSource at run time
    auto& r = eng::TypeRegistry::instance();
    r.add<Bullet>("Bullet");
    r.add<HitReceiver>("HitReceiver");
}

}  // namespace kits
