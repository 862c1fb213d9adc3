#pragma once
// A scripted hunter that plays a mission the way a player does: through the controls only. Each
// frame it picks a target (a charging animal first, else the nearest live animal it can see
// within range), turns toward it at a human turn rate, aims at the head when the head is in
// sight and the gun's spread makes it the better shot, pulls the trigger once the sights are on,
// reloads when nothing is in sight (or a magazine runs low while nothing charges), backs away from
// a charge that has come close, and walks along the navigation mesh toward the nearest animal when
// none can be shot from where it stands.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace kits {
class Gun;
}
namespace game {
class DamageManager;
}

namespace app {

// Counts what the player's bullets struck, looking at each bullet once its flight is over, in the
// frame it ends (before the bullet's object is removed). The hunter puts one in the scene.
class ShotTally : public eng::Component {
public:
    int hits = 0;      // strikes on an animal's hit zone
    int headHits = 0;  // of which on a head
    static void bind(eng::Binder<ShotTally>& b);
    void lateUpdate() override;

private:
    std::vector<eng::Ref<eng::Component>> counted_;
};

// Registers the hunter's own component type.
void registerHuntTypes();

struct HuntOptions {
    double timeout = 900;   // real seconds of play at most
    float turnRate = 300;   // degrees per second
    float reaction = 0.2f;  // seconds on a new target before the first shot
    float range = 75;       // farthest shot taken; farther animals are walked to
    float onTarget = 0.6f;  // the sights are on when the ray passes this close to the aim point
    bool aimForHead = true;
    int kills = 0;  // stop after this many kills of its own (0: play to the end)
};

struct HuntResult {
    std::string outcome;  // "Completed", "TimeOver", "Charged", "Failed", or "None" (timed out)
    int kills = 0;
    int target = 0;
    int shots = 0;
    int hits = 0;                 // strikes on an animal
    int headShots = 0;            // strikes on an animal's head
    float budget = 0;             // the level's seconds when the hunt began
    float used = 0;               // game seconds of the countdown used
    int pay = 0;                  // cash stored by the mission
    bool stoppedAtKills = false;  // it stopped at the kills it was asked for
    int level = 0;
    std::string scene;
};

class HuntBot {
public:
    HuntBot(eng::Engine& engine, HuntOptions options);
    // Plays until the mission has an outcome or the timeout passes; leaves the controls released.
    HuntResult play();

private:
    struct Aim {
        game::DamageManager* animal = nullptr;
        eng::vec3 point{0.0f};
        bool head = false;
    };
    void frame(float dt);
    bool chooseAim(const eng::vec3& eye, Aim& out);
    // The ray from the eye to the point strikes the animal first.
    bool inSight(const eng::vec3& eye, const eng::vec3& point, eng::GameObject& animal);
    // Turns toward `point` by at most this frame's turn; true when the sights are on it.
    bool turnToward(const eng::vec3& point, float dt, float tolerance);
    void walkToward(const eng::vec3& goal, float dt, bool run);
    void release();
    kits::Gun* gun() const;

    eng::Engine& engine_;
    HuntOptions opt_;
    eng::Ref<eng::GameObject> lastTarget_;
    float onTargetFor_ = 0;
    bool triggerDown_ = false;
    bool reloadHeld_ = false;
    bool trace_ = false;  // HUNT_BOT_TRACE set: what it aims at, and what was left, on stderr
    std::vector<eng::vec3> path_;
    size_t corner_ = 0;
    float repathIn_ = 0;
    eng::vec3 lastPos_{0.0f};
    float stuckFor_ = 0;
    float strafe_ = 0;
    eng::Ref<ShotTally> tally_;
};

}  // namespace app
