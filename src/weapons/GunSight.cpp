/*
 * Keeps a gun's resting place and its current zoom step. awake records the local position as the
 * hip, so the object has to be at the hip when it wakes.
 */
#include "weapons/GunSight.h"

#include <algorithm>

namespace game {

void GunSight::bind(eng::Binder<GunSight>& b) {
    b.field("scope", &GunSight::scope);
    b.field("aimPosition", &GunSight::aimPosition);
    b.field("zoomSteps", &GunSight::zoomSteps);
    b.field("sway", &GunSight::sway);
    b.field("holdOverDistances", &GunSight::holdOverDistances);
}

void GunSight::awake() {
    hip_ = transform().localPosition();
}

// A gun put away mid-aim comes out at the hip next time.
void GunSight::onDisable() {
    transform().setLocalPosition(hip_);
}

float GunSight::stepZoom(int by, float gunZoomFOV) {
    if (zoomSteps.empty()) return gunZoomFOV;
    // No wrapping: with three steps, moving 1 on from step 2 stays at 2.
    step_ = std::clamp(step_ + by, 0, static_cast<int>(zoomSteps.size()) - 1);
    return zoomSteps[static_cast<size_t>(step_)];
}

}  // namespace game
