#pragma once
// How a gun is aimed, next to its Gun: where it sits when raised to the eye, its scope (or none:
// the gun aims down its own sights), the zoom steps of the scope and how much a held scope sways.
// The player's AimView reads it for the gun in the hands.
//
// Until the gun models carry a named sight point, `aimPosition` is the gun's local position that
// puts its sight on the screen's centre, found by eye for each model.
#include <memory>
#include <vector>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"

namespace game {

class GunSight : public eng::Component {
public:
    std::shared_ptr<assets::Sprite> scope;      // the reticle drawn over the view; empty: iron sights
    eng::vec3 aimPosition{0.0f, -0.12f, 0.6f};  // local position when raised to the eye
    std::vector<float> zoomSteps;  // fields of view (degrees) the wheel steps through, widest first
    float sway = 0.5f;             // degrees the aim wanders through the scope while breathing
    std::vector<float> holdOverDistances{100.0f, 200.0f, 300.0f};  // units marked below the centre

    static void bind(eng::Binder<GunSight>& b);
    void awake() override;
    void onDisable() override;

    bool scoped() const { return scope != nullptr; }
    const eng::vec3& hipPosition() const { return hip_; }
    // The zoom step in use (an index into zoomSteps; 0 with none).
    int zoomStep() const { return step_; }
    // Moves `by` steps along zoomSteps (clamped) and returns the field of view of the step now in
    // use; the gun's own zoom with no steps.
    float stepZoom(int by, float gunZoomFOV);

private:
    eng::vec3 hip_{0.0f};
    int step_ = 0;
};

}  // namespace game
