/*
 * Goes through a chain of tests each frame and places at most one copy when all of them pass:
 * awake, a usable template, room under the cap and enough time since the last spawn. start() picks
 * the first template and starts the clock, so the first copy has to wait out TimeSpawn as well.
 * The pick for the next spawn is held in indexSpawn between frames and redrawn after a spawn.
 */
#include "creatures/EnemySpawner.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
#include "platform/physics/Physics.h"

namespace game {

void EnemySpawner::bind(eng::Binder<EnemySpawner>& b) {
    b.field("Objectman", &EnemySpawner::Objectman);
    b.field("TimeSpawn", &EnemySpawner::TimeSpawn);
    b.field("MaxObject", &EnemySpawner::MaxObject);
    b.field("PlayerTag", &EnemySpawner::PlayerTag);
    b.field("PlayerEnter", &EnemySpawner::PlayerEnter);
    b.field("OnActive", &EnemySpawner::OnActive);
}

void EnemySpawner::start() {
    indexSpawn = eng::Random::range(0, static_cast<int>(Objectman.size()));
    timetemp = eng::Time::time();
}

void EnemySpawner::update() {
    OnActive = false;
    const eng::Transform& t = transform();
    const eng::vec3 here = t.position();
    if (PlayerEnter) {
        const float radius = t.localScale().x;
        for (eng::GameObject* p : eng::engine().findGameObjectsWithTag(PlayerTag)) {
            // The distance is measured in three dimensions, so a player high above can be out of
            // range.
            if (glm::distance(p->transform().position(), here) < radius) {
                OnActive = true;
                break;
            }
        }
        if (!OnActive) return;
    } else {
        OnActive = true;
    }

    // Recounts before the cap is tested, so a destroyed copy frees its place in this same frame.
    ObjectExistCheck();

    // Must come before the lookup below, which would read outside an empty list.
    if (Objectman.empty()) {
        if (!emptyReported_) {
            emptyReported_ = true;
            eng::setupError(*this, "Objectman is empty; nothing is spawned");
        }
        return;
    }
    eng::GameObject* templ = Objectman[static_cast<size_t>(indexSpawn)].get();
    if (!templ || ObjectsNumber >= MaxObject) return;

    const float now = eng::Time::time();
    if (!(now > timetemp + TimeSpawn)) return;
    // Restarts from now rather than from the due time, so a long sleep yields one copy, not a
    // burst.
    timetemp = now;
    // A scale of 5 gives 2.5, cut to 2, so offsets run from -2 to 1.
    const int hx = static_cast<int>(t.localScale().x * 0.5f);
    const int hz = static_cast<int>(t.localScale().z * 0.5f);
    const int ox = eng::Random::range(-hx, hx);
    const int oz = eng::Random::range(-hz, hz);
    const eng::vec3 point =
        DetectGround(here + eng::vec3(static_cast<float>(ox), 0.0f, static_cast<float>(oz)));
    // A failed copy is not listed, yet the clock has restarted and a new pick still follows.
    if (eng::GameObject* copy = eng::instantiate(*templ, point, eng::quat(1, 0, 0, 0)))
        spawnList.push_back(copy);
    indexSpawn = eng::Random::range(0, static_cast<int>(Objectman.size()));
}

void EnemySpawner::ObjectExistCheck() {
    int n = 0;
    for (const auto& r : spawnList)
        if (r) ++n;
    ObjectsNumber = n;
}

eng::vec3 EnemySpawner::DetectGround(const eng::vec3& position) const {
    phys::RaycastHit hit;
    if (phys::Physics::raycast(position, eng::vec3(0, -1, 0), hit, kGroundRay)) return hit.point;
    return position;
}

}  // namespace game
