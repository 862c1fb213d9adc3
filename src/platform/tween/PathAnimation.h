#pragma once
// Moves its object along a path through waypoints (a vehicle on its route). The path starts at
// the object's world position when the animation begins and runs through the waypoints in
// order, at constant speed along its length (then shaped by `ease`).
//
//   {"type": "PathAnimation", "waypoints": ["#wp1", "#wp2"], "duration": 12,
//    "pathType": "Smooth", "orientToPath": true}
//
// Pausing it stops the object exactly where it is; nothing moves it afterwards until DOPlay.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Path.h"
#include "platform/tween/SceneAnimation.h"
#include "platform/tween/Tween.h"

namespace tween {

class PathAnimation : public SceneAnimation {
public:
    std::vector<eng::Ref<eng::GameObject>> waypoints;  // world positions read when it begins
    std::vector<eng::vec3> positions;                  // used when `waypoints` is empty
    float duration = 5;                                // seconds for the whole path
    PathType pathType = PathType::Linear;
    bool closePath = false;     // returns to the start point at the end
    bool orientToPath = false;  // faces the direction of travel (+Z forward, Y up)
    Ease ease = Ease::Linear;
    float delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool autoPlay = true;
    eng::Event onComplete;

    static void bind(eng::Binder<PathAnimation>& b);

    void start() override;

    // The path of the current run (empty until it begins).
    const Path& path() const { return path_; }

protected:
    Handle make() override;

private:
    friend class PathTween;
    bool beginPath();
    void place(float e, bool backwards);
    Path path_;
};

}  // namespace tween
