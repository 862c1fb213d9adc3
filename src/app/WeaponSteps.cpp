// Scenario steps and checks of the weapons: aim the player's camera at an object, hold a virtual
// control for a time, read a camera's field of view, and count the draws a blast or a kill broke.
#include <cmath>

#include "app/Scenario.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/kits/ScriptedShot.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"

namespace app {

void addWeaponSteps(ScenarioRunner& runner) {
    runner.addStep("aimAt", [&runner](const eng::Json& s, std::string& f) {
        // {"aimAt": "Deer/Head", "player": "Player"}: turns the player and pitches its camera so that
        // the camera looks at the centre of the object's colliders. Without "player", the
        // run's first-person controller instance turns.
        if (!s["aimAt"].is_string()) return f = "aimAt needs an object path", false;
        eng::GameObject* target = runner.object(s["aimAt"].get<std::string>(), f);
        if (!target) return false;
        kits::FirstPersonController* fpc = kits::FirstPersonController::instance.get();
        if (s.contains("player")) {
            if (!s["player"].is_string()) return f = "\"player\" must be an object path", false;
            eng::GameObject* p = runner.object(s["player"].get<std::string>(), f);
            if (!p) return false;
            fpc = p->getComponent<kits::FirstPersonController>();
            if (!fpc)
                return f = "no FirstPersonController on \"" + s["player"].get<std::string>() + "\"", false;
        }
        if (!fpc) return f = "there is no first-person controller to aim", false;
        eng::vec3 at;
        kits::aimPoint(*target, at);
        fpc->lookAt(at);
        return true;
    });
    runner.addStep("holdFor", [&runner](const eng::Json& s, std::string& f) {
        // {"holdFor": "Fire1", "seconds": 1.5}: holds a virtual button while that much real time
        // runs, then lets it go (seen released from the next frame on).
        if (!s["holdFor"].is_string()) return f = "holdFor needs a button name", false;
        if (!s.contains("seconds") || !s["seconds"].is_number() || s["seconds"].get<double>() < 0)
            return f = "holdFor needs \"seconds\" (0 or more)", false;
        eng::Engine& e = runner.engine();
        const std::string name = s["holdFor"].get<std::string>();
        e.input().setButton(name, true);
        e.runSeconds(s["seconds"].get<double>());
        e.input().setButton(name, false);
        return true;
    });
    runner.addCheck("brokenDraws", [&runner](const eng::Json& c, std::string& actual) {
        // {"brokenDraws": 0}: how many renderers, looked at by every enabled camera, have a world
        // transform or bounds that are not finite or reach past 100 km (after a kill, a blast, a
        // rocket: a broken transform there would stall a software rasteriser).
        if (!c["brokenDraws"].is_number_integer()) return actual = "brokenDraws needs a count", false;
        render::RenderWorld& w = runner.engine().system<render::RenderWorld>();
        size_t items = 0;
        for (const render::Camera* cam : w.camerasInDepthOrder()) items += w.collect(*cam).size();
        actual = std::to_string(w.refusedRenderers().size()) + " (of " + std::to_string(items) + " draws)";
        for (const render::MeshRenderer* r : w.refusedRenderers())
            actual += "; \"" + runner.engine().pathOf(r->gameObject()) + "\"";
        return w.refusedRenderers().size() == c["brokenDraws"].get<size_t>();
    });
    runner.addCheck("fieldOfView", [&runner](const eng::Json& c, std::string& actual) {
        // {"fieldOfView": "Player/MainCamera", "is": 60, "within": 0.1}
        eng::GameObject* o =
            runner.object(c["fieldOfView"].is_string() ? c["fieldOfView"].get<std::string>() : "", actual);
        if (!o) return false;
        auto* cam = o->getComponent<render::Camera>();
        if (!cam) return actual = "no Camera there", false;
        if (!c.contains("is") || !c["is"].is_number())
            return actual = "fieldOfView needs \"is\": degrees", false;
        actual = std::to_string(cam->fieldOfView);
        return std::abs(cam->fieldOfView - c["is"].get<float>()) <= c.value("within", 0.1f);
    });
}

}  // namespace app
