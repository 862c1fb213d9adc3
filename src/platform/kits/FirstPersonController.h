#pragma once
// The FPS kit's first-person controller: reads the movement and look controls, turns the player
// about its up axis and its camera about the camera's right axis, and hands the movement to the
// CharacterMotor on its object.
//
//   "Horizontal" / "Vertical" axes   strafe / walk (WASD in a window; a stick on a phone)
//   "Mouse X" / "Mouse Y" axes       look, scaled by the stored "Sensitivity" (the field's value
//                                    while the store has no usable one); a stored "InvertY" that
//                                    is on (non-zero) turns looking up and down the other way
//   "Jump" button                    jump;  the PlayerController on the object decides running
//
// The newest controller to wake in the run is `instance`. It can show its blood overlay
// (an object switched on; a ScreenTint draws it).
//
// The player's trigger volume is the controller's own character capsule: a character controller
// touches triggers only, so every trigger collider the player walks into (or that moves into the
// player) reaches onTriggerEnter here. Its object is switched off and the line "sdkajhgshjhkl" is
// written at error level, whatever the collider's tag. The trigger's own components hear of the
// entry first (the physics layer reports the trigger side first), so a mission trigger still fires.
// Colliders of the player's own hierarchy are left alone: switching off part of oneself would
// switch off the player's weapons or the player itself.
#include "platform/engine/Engine.h"

namespace render {
class Camera;
}
namespace phys {
class Collider;
}

namespace kits {

class CharacterMotor;

class FirstPersonController : public eng::Component {
public:
    static inline eng::RunInstance<FirstPersonController> instance;  // the newest controller to wake
    static constexpr const char* kTriggerLine = "sdkajhgshjhkl";
    static constexpr const char* kSensitivityKey = "Sensitivity";
    static constexpr const char* kInvertYKey = "InvertY";

    eng::Ref<render::Camera> camera;         // the look camera, a child of the player; pitched
    eng::Ref<eng::GameObject> bloodOverlay;  // shown by showBloodOverlay()
    float sensitivity = 2.0f;                // degrees per unit of look axis, when nothing usable is stored
    float minPitch = -80.0f;                 // degrees; negative looks up (rotation about +X turns +Z down)
    float maxPitch = 80.0f;
    bool lockCursor = true;  // ask for a captured mouse while the controller is on
    float lookScale = 1.0f;  // times the sensitivity; the game lowers it while aiming

    static void bind(eng::Binder<FirstPersonController>& b);
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    void onTriggerEnter(phys::Collider& other) override;

    // Switches the blood overlay's object on.
    void showBloodOverlay();
    void hideBloodOverlay();

    // The look sensitivity in use: the stored "Sensitivity" when positive, else the field.
    float lookSensitivity() const;
    // Whether looking up and down is inverted: a stored "InvertY" (int or float) that is not 0.
    bool invertY() const;
    // Turns the player and pitches the camera so that the camera looks at `point` (pitch clamped).
    void lookAt(const eng::vec3& point);
    // Sets the look angles in degrees: yaw about the world up axis, pitch about the camera's right.
    void setLook(float yaw, float pitch);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

private:
    void applyLook();

    eng::Ref<CharacterMotor> motor_;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

}  // namespace kits
