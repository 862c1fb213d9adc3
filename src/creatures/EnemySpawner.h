#pragma once
// Places copies of enemy templates around itself while the player is near: one copy every
// `TimeSpawn` seconds, up to `MaxObject` living copies. Its object's local scale is a size:
// X is both the wake-up radius (a `PlayerTag` object strictly closer than X wakes it) and the
// width of the spawn area, Z its depth. Offsets are whole units, x in [-hx, hx - 1] and z in
// [-hz, hz - 1] with hx and hz half the scale truncated (0 when that is 0), and each spawn point is
// dropped onto the ground found by a ray of 1000 units straight down (unchanged when it meets
// nothing).
//
// While asleep its clock does not advance, so the first awake frame after a long sleep spawns at
// once. Copies destroyed elsewhere free their place at the next recount; the list of copies only
// grows. An unset template, once picked, blocks spawning (a new pick comes only after a spawn);
// an empty `Objectman` is a set-up error with one error line, and nothing spawns.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace game {

class EnemySpawner : public eng::Component {
public:
    static constexpr float kGroundRay = 1000.0f;

    std::vector<eng::Ref<eng::GameObject>> Objectman;  // templates, one picked at random per spawn
    float TimeSpawn = 3;                               // seconds between spawns
    int MaxObject = 10;                                // most living copies
    std::string PlayerTag = "Player";
    bool PlayerEnter = true;  // true: spawn only while a PlayerTag object is near; false: always
    bool OnActive = false;    // awake in this frame; recomputed every frame

    static void bind(eng::Binder<EnemySpawner>& b);

    void start() override;
    void update() override;

    // Read by tests.
    int objectsNumber() const { return ObjectsNumber; }
    const std::vector<eng::Ref<eng::GameObject>>& spawned() const { return spawnList; }
    int nextTemplate() const { return indexSpawn; }

private:
    void ObjectExistCheck();
    eng::vec3 DetectGround(const eng::vec3& position) const;

    float timetemp = 0;  // scaled time of the last spawn, or of the first frame
    int indexSpawn = 0;
    std::vector<eng::Ref<eng::GameObject>> spawnList;  // every copy so far, in spawn order
    int ObjectsNumber = 0;
    bool emptyReported_ = false;
};

}  // namespace game
