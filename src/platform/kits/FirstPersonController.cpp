/*
 * Turns look input into a yaw on this object and a pitch on the camera, and hands the movement
 * axes to the CharacterMotor. yaw_ and pitch_, in degrees, are the working copy of the view:
 * update first takes over any turn made from outside, then adds the input. Both update and lookAt
 * go through setLook, which wraps the yaw, clamps the pitch and writes both rotations.
 */
#include "platform/kits/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/CharacterMotor.h"
#include "platform/kits/PlayerController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"

namespace kits {

namespace {

// An Euler angle in [0, 360) as a signed one in [-180, 180).
float signedAngle(float a) {
    // 350 becomes 530, then 170, then -10. fmod keeps the sign of its input, hence the correction
    // on the next line: -200 gives -20, then 340, then 160.
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

bool sameRotation(const eng::quat& a, const eng::quat& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit lets differences of up to about 0.16 degrees pass as equal.
    return std::abs(glm::dot(a, b)) > 0.999999f;
}

}  // namespace

void FirstPersonController::bind(eng::Binder<FirstPersonController>& b) {
    b.field("camera", &FirstPersonController::camera);
    b.field("bloodOverlay", &FirstPersonController::bloodOverlay);
    b.field("sensitivity", &FirstPersonController::sensitivity);
    b.field("minPitch", &FirstPersonController::minPitch);
    b.field("maxPitch", &FirstPersonController::maxPitch);
    b.field("lockCursor", &FirstPersonController::lockCursor);
    b.field("lookScale", &FirstPersonController::lookScale);
    b.method("showBloodOverlay", &FirstPersonController::showBloodOverlay);
    b.method("hideBloodOverlay", &FirstPersonController::hideBloodOverlay);
    b.method("lookAt", &FirstPersonController::lookAt);
}

void FirstPersonController::awake() {
    instance = this;
    motor_ = getComponent<CharacterMotor>();
    yaw_ = transform().eulerAngles().y;
    // Made signed because the pitch is clamped later: a camera tilted 10 degrees up may read as
    // 350, which the clamp would take for a steep look down.
    if (render::Camera* cam = camera.get()) pitch_ = signedAngle(cam->transform().localEulerAngles().x);
}

void FirstPersonController::onEnable() {
    if (lockCursor) render::world().setCursorLocked(true);
}

void FirstPersonController::onDisable() {
    // Found, not made: this also runs while the engine takes the scene down.
    if (!lockCursor) return;
    if (auto* rw = gameObject().engine().findSystem<render::RenderWorld>()) rw->setCursorLocked(false);
}

void FirstPersonController::onDestroy() {
    // Cleared only while it still points here, so a controller that woke later keeps its place.
    if (instance.get() == this) instance.reset();
}

float FirstPersonController::lookSensitivity() const {
    const float stored = gameObject().engine().settings().getFloat(kSensitivityKey, 0.0f);
    // A stored value wins only if it is positive and finite; a missing one reads as 0 and leaves
    // the component's own field in force.
    return stored > 0 && std::isfinite(stored) ? stored : sensitivity;
}

bool FirstPersonController::invertY() const {
    const eng::Settings& st = gameObject().engine().settings();
    // Asked for as an integer and as a float, so a nonzero value found in either form turns the
    // inversion on.
    return st.getInt(kInvertYKey, 0) != 0 || st.getFloat(kInvertYKey, 0.0f) != 0.0f;
}

void FirstPersonController::update() {
    eng::Input& in = gameObject().engine().input();

    // Someone else turned the player or its camera (a spawn point, a cutscene): carry on from there.
    if (!sameRotation(transform().rotation(), eng::eulerToQuat(eng::vec3(0, yaw_, 0))))
        yaw_ = transform().eulerAngles().y;
    if (render::Camera* cam = camera.get())
        if (!sameRotation(cam->transform().localRotation(), eng::eulerToQuat(eng::vec3(pitch_, 0, 0))))
            pitch_ = signedAngle(cam->transform().localEulerAngles().x);

    const float lookX = in.getAxis("Mouse X");
    const float lookY = in.getAxis("Mouse Y") * (invertY() ? -1.0f : 1.0f);
    // Without look input nothing is written, so a pose set from outside stays as it is, even
    // beyond the pitch limits, until the player next looks around.
    if (lookX != 0 || lookY != 0) {
        // An unusable lookScale (zero, negative or not finite) counts as 1, so it cannot freeze or
        // reverse the view.
        const float s = lookSensitivity() * (std::isfinite(lookScale) && lookScale > 0 ? lookScale : 1.0f);
        // The vertical input is subtracted because a positive pitch looks down.
        setLook(yaw_ + lookX * s, pitch_ - lookY * s);
    }

    CharacterMotor* motor = motor_.get();
    // Looking around is finished by now, so it works on an object without a motor.
    if (!motor) return;
    motor->setMove(eng::vec3(in.getAxis("Horizontal"), 0.0f, in.getAxis("Vertical")));
    // Without a PlayerController the motor keeps whatever running state it was last given.
    if (const auto* pc = getComponent<PlayerController>()) motor->setRunning(pc->running);
    if (in.getButtonDown("Jump")) motor->requestJump();
}

void FirstPersonController::setLook(float yaw, float pitch) {
    // Kept in [0, 360): 370 becomes 10, and -10 becomes 350 on the next line.
    yaw_ = std::fmod(yaw, 360.0f);
    if (yaw_ < 0) yaw_ += 360.0f;
    // std::clamp needs minPitch to be no greater than maxPitch.
    pitch_ = std::clamp(pitch, minPitch, maxPitch);
    applyLook();
}

void FirstPersonController::applyLook() {
    // The body takes the yaw alone and so stays upright; the pitch goes to the camera's local
    // rotation.
    transform().setRotation(eng::eulerToQuat(eng::vec3(0, yaw_, 0)));
    if (render::Camera* cam = camera.get())
        cam->transform().setLocalRotation(eng::eulerToQuat(eng::vec3(pitch_, 0, 0)));
}

void FirstPersonController::lookAt(const eng::vec3& point) {
    const eng::vec3 eye = camera ? camera->transform().position() : transform().position();
    const eng::vec3 d = point - eye;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // A point at the eye itself gives no direction, so the view is left alone.
    if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return;
    // Straight above or below, no yaw can be derived and the present one is kept. Otherwise 0 is
    // along +z and an offset of (1,0,0) gives 90.
    const float yaw = flat > 1e-6f ? glm::degrees(std::atan2(d.x, d.z)) : yaw_;
    // A positive pitch turns the forward axis down.
    const float pitch = glm::degrees(std::atan2(-d.y, flat));
    setLook(yaw, pitch);
}

void FirstPersonController::showBloodOverlay() {
    if (eng::GameObject* o = bloodOverlay.get()) {
        o->setActive(true);
        return;
    }
    eng::setupError(*this, "has no blood overlay");
}

void FirstPersonController::hideBloodOverlay() {
    if (eng::GameObject* o = bloodOverlay.get()) o->setActive(false);
}

void FirstPersonController::onTriggerEnter(phys::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (o.transform().isChildOf(transform())) return;
    o.setActive(false);
    eng::Log::error(kTriggerLine);
}

}  // namespace kits
