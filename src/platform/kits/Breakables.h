#pragma once
// Scene props of the weapon kit that answer "Damage": a crate that breaks and an explosive that
// blows up. Both are small on purpose: they count damage down and replace themselves. They answer
// the bullet kit's "ApplyDamage" too, so that a shot breaks them as a player expects.
#include "platform/engine/Engine.h"

namespace kits {

// At zero health (or below) it places a copy of `brokenVersion` (when set) at its own pose and
// removes itself.
class Crate : public eng::Component {
public:
    float hp = 40.0f;
    eng::Ref<eng::GameObject> brokenVersion;

    static void bind(eng::Binder<Crate>& b);
    void Damage(float amount);
    void ApplyDamage(int amount) { Damage(static_cast<float>(amount)); }
    bool broken() const { return broken_; }

private:
    bool broken_ = false;
};

// At zero health (or below) it places a copy of `explosion` where it stands and removes itself,
// once: the explosion's own "Damage" reaching it again changes nothing.
class Explosive : public eng::Component {
public:
    float hp = 10.0f;
    eng::Ref<eng::GameObject> explosion;

    static void bind(eng::Binder<Explosive>& b);
    void Damage(float amount);
    void ApplyDamage(int amount) { Damage(static_cast<float>(amount)); }
    bool exploded() const { return exploded_; }

private:
    bool exploded_ = false;
};

}  // namespace kits
