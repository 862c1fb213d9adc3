#pragma once
// Shared pieces of the FPS and weapon kit tests: probes that record the messages the kits send, and
// a scene with ground and a player built from kit components only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/kits/BulletKit.h"
#include "platform/kits/FpsKit.h"
#include "platform/physics/PhysicsComponents.h"
#include "support/TestWorld.h"

namespace kittest {

struct Heard {
    std::string what;    // "Damage", "ApplyDamage", "melee", "doRetract", "doNormal", "throwstuff"
    std::string object;  // the receiving object's name
    float amount = 0;    // Damage only
    double time = 0;     // scaled seconds since start
    bool operator==(const Heard&) const = default;
};
inline std::vector<Heard> gHeard;

// Answers every message name the kits send and writes it down.
class Probe : public eng::Component {
public:
    static void bind(eng::Binder<Probe>& b) {
        b.method("Damage", &Probe::Damage);
        b.method("melee", &Probe::melee);
        b.method("doRetract", &Probe::doRetract);
        b.method("doNormal", &Probe::doNormal);
        b.method("throwstuff", &Probe::throwstuff);
        b.method("ApplyDamage", &Probe::ApplyDamage);
    }
    void Damage(float amount) { note("Damage", amount); }
    void melee() { note("melee"); }
    void doRetract() { note("doRetract"); }
    void doNormal() { note("doNormal"); }
    void throwstuff() { note("throwstuff"); }
    void ApplyDamage(int amount) { note("ApplyDamage", static_cast<float>(amount)); }

private:
    void note(const char* what, float amount = 0) {
        gHeard.push_back({what, gameObject().name(), amount, eng::engine().time().time});
    }
};

inline std::vector<Heard> heard(const std::string& what) {
    std::vector<Heard> out;
    for (const Heard& h : gHeard)
        if (h.what == what) out.push_back(h);
    return out;
}

inline std::string v3(eng::vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kits::registerTypes();
        eng::TypeRegistry::instance().add<Probe>("Probe");
        gHeard.clear();
    }

    // Ground, plus `objects` (a comma-separated list of object descriptions).
    bool scene(const std::string& objects) {
        return w.loadJson("KitScene", R"({"objects": [
            {"name": "Ground", "layer": 10, "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]}, )" +
                                          objects + "]}");
    }

    // A player at the origin built from the kits: controller, motor, player controller, selector,
    // a camera 1.6 above its feet, and `cameraChildren` below the camera.
    static std::string player(const std::string& cameraChildren = "", const std::string& selector = "") {
        return R"({"id": "player", "name": "Player", "tag": "Player", "layer": 8,
          "components": [
            {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
            {"type": "CharacterMotor"}, {"type": "PlayerController"},
            {"type": "FirstPersonController", "camera": "#cam:Camera", "bloodOverlay": "#blood"},
            {"type": "WeaponSelector")" +
               selector + R"(}],
          "children": [
            {"id": "cam", "name": "Camera", "tag": "MainCamera", "layer": 8, "position": [0, 1.6, 0],
             "components": [{"type": "Camera", "fieldOfView": 60}], "children": [)" +
               cameraChildren + R"(]},
            {"id": "blood", "name": "Blood", "active": false, "components": [{"type": "ScreenTint"}]}]})";
    }

    // A box that records what it hears.
    static std::string target(const std::string& name, eng::vec3 at, const std::string& extra = "",
                              const std::string& tag = "Untagged") {
        return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + v3(at) +
               R"(, "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Probe"})" + extra +
               "]}";
    }

    void hold(const char* button, bool on = true) { w.input().setButton(button, on); }
    audio::NullBackend& recorder() { return *audio::AudioSystem::get().recorder(); }

    test::TestWorld w;
};

}  // namespace kittest
