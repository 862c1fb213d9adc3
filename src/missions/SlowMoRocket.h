#pragma once
// The rocket of the cinematic in which a rocket strikes a moving vehicle. The rocket's flight is
// the scene's (a path or tween carries it); this component only watches it:
//
//   every frame, closer than 10 units to `Target`: time scale 0.3, `Cam` on, `Cam2` off (the
//     scale is never reset here: it stays slow until the impact, even if the rocket moves away);
//   a collision with an object tagged "Player": the rocket's own object off, `Player` and
//     `jeepstopcollider` off, time scale 1, `Blast` on, a physics body on every wreck piece of
//     `Meshes` that has none, `Target`'s path animation paused (the vehicle stops where it is),
//     `destroyCam` on, and PlayGame fired 5 s later through the delayed call "CallFunc".
//
// While the game stands still (time scale 0: the pause dialog, a mission's end) the rocket leaves
// the time scale alone, so that a pause holds over the slow motion; play resumed, it is slowed
// again on the next frame.
//
// Every reference is required. A missing one is a set-up error: an error line naming the
// field, and the rest of that step does not run (each missing field is reported once).
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SetupError.h"

namespace game {

class SlowMoRocket : public eng::Component {
public:
    static constexpr float kSlowDistance = 10.0f;
    static constexpr float kSlowTimeScale = 0.3f;
    static constexpr float kPlayDelay = 5.0f;
    static constexpr const char* kPlayerTag = "Player";

    eng::Event PlayGame;
    eng::Ref<eng::GameObject> Target;  // the vehicle; moved by a tween::PathAnimation on it
    eng::Ref<eng::GameObject> Cam;     // slow-motion camera, shown when the rocket comes close
    eng::Ref<eng::GameObject> Cam2;    // camera hidden when the rocket comes close
    eng::Ref<eng::GameObject> destroyCam;
    eng::Ref<eng::GameObject> Blast;
    eng::Ref<eng::GameObject> jeepstopcollider;
    eng::Ref<eng::GameObject> Player;
    std::vector<eng::Ref<eng::GameObject>> Meshes;  // wreck pieces: each gets a physics body

    static void bind(eng::Binder<SlowMoRocket>& b);

    void update() override;
    void onCollisionEnter(const phys::Collision& collision) override;
    void CallFunc();

private:
    // The object, or null after one error line for the field (once per field).
    eng::GameObject* need(const eng::Ref<eng::GameObject>& ref, const std::string& field);
    eng::ReportOnce report_;
};

}  // namespace game
