// Scenario steps and checks for missions and front-end screens: the audio listener's pause, the
// screen fader's cover, opened web addresses, where objects stand, and messages by name (as the
// ad service delivers a reward).
#include <cmath>

#include "app/Scenario.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Event.h"
#include "platform/engine/Platform.h"
#include "platform/fader/Fader.h"

namespace app {

namespace {

bool readVec3(const eng::Json& j, eng::vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

std::string describe(const eng::vec3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

}  // namespace

void addMissionSteps(ScenarioRunner& runner) {
    runner.addCheck("audioPaused", [](const eng::Json& c, std::string& actual) {
        // {"audioPaused": true}: the audio listener's pause.
        const bool paused = audio::AudioSystem::paused();
        actual = paused ? "paused" : "playing";
        return c["audioPaused"].is_boolean() && paused == c["audioPaused"].get<bool>();
    });
    runner.addCheck("faderAlpha", [](const eng::Json& c, std::string& actual) {
        // {"faderAlpha": 1, "within": 0.02}: how far the shared screen fader covers the screen.
        if (!c["faderAlpha"].is_number()) return actual = "faderAlpha needs a number", false;
        const fader::Fader* f = fader::Fader::find();
        const float alpha = f ? f->alpha() : 0.0f;
        actual = std::to_string(alpha);
        return std::abs(alpha - c["faderAlpha"].get<float>()) <= c.value("within", 0.02f);
    });
    runner.addCheck("urlsOpened", [](const eng::Json& c, std::string& actual) {
        // {"urlsOpened": 0}: web addresses handed to the browser in this run.
        const size_t n = eng::Platform::openedURLs().size();
        actual = std::to_string(n);
        return c["urlsOpened"].is_number_integer() && n == c["urlsOpened"].get<size_t>();
    });
    runner.addCheck("position", [&runner](const eng::Json& c, std::string& actual) {
        // {"position": "Player", "is": [0, 1, -20], "within": 0.001}: world position.
        eng::GameObject* o =
            runner.object(c["position"].is_string() ? c["position"].get<std::string>() : "", actual);
        if (!o) return false;
        eng::vec3 want;
        if (!readVec3(c.value("is", eng::Json()), want))
            return actual = "position needs \"is\": [x, y, z]", false;
        const eng::vec3 p = o->transform().position();
        actual = describe(p);
        return glm::length(p - want) <= c.value("within", 1e-3f);
    });
    runner.addCheck("rotation", [&runner](const eng::Json& c, std::string& actual) {
        // {"rotation": "Player", "is": [0, 90, 0], "within": 0.1}: world rotation as Euler
        // angles in degrees, compared as rotations (so 360 and 0 agree).
        eng::GameObject* o =
            runner.object(c["rotation"].is_string() ? c["rotation"].get<std::string>() : "", actual);
        if (!o) return false;
        eng::vec3 want;
        if (!readVec3(c.value("is", eng::Json()), want))
            return actual = "rotation needs \"is\": [x, y, z]", false;
        const eng::quat q = o->transform().rotation();
        actual = describe(eng::quatToEuler(q));
        const float d = std::abs(glm::dot(q, eng::eulerToQuat(want)));
        const float degrees = glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
        return degrees <= c.value("within", 0.1f);
    });
    runner.addStep("message", [&runner](const eng::Json& s, std::string& f) {
        // {"message": "Canvas", "name": "DoubleCoins", "arg": 2}: sends a message by name to the
        // object, as the ad service delivers a reward.
        eng::GameObject* o =
            runner.object(s["message"].is_string() ? s["message"].get<std::string>() : "", f);
        if (!o) return false;
        if (!s.contains("name") || !s["name"].is_string()) return f = "message needs a \"name\"", false;
        eng::Value arg;
        eng::LoadContext ctx;
        if (s.contains("arg") && !eng::valueFromJson(s["arg"], arg, ctx, f)) return false;
        o->sendMessage(s["name"].get<std::string>(), arg);
        return true;
    });
}

}  // namespace app
