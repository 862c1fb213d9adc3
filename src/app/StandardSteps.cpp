// Scenario steps and checks of the UI and audio layers.
#include "app/Scenario.h"
#include "app/ShotStep.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"

namespace app {

// Call this once the runner is where it will stay: the lambdas that use it hold it by reference
// and are stored inside it, so it must not be moved or copied afterwards.
void addStandardSteps(ScenarioRunner& runner) {
    runner.addStep("fire", [&runner](const eng::Json& s, std::string& f) {
        return fireBulletStep(runner.engine(), s, f);
    });
    runner.addStep("click", [&runner](const eng::Json& s, std::string& f) {
        // The UI call writes its reason into `why`, and `f` receives it only when the step fails.
        std::string why;
        if (!s["click"].is_string()) return f = "click needs an object path", false;
        if (!ui::click(runner.engine(), s["click"].get<std::string>(), &why)) return f = why, false;
        return true;
    });
    runner.addStep("tap", [&runner](const eng::Json& s, std::string& f) {
        // Like click, through hit testing: fails when something covers the button.
        std::string why;
        if (!s["tap"].is_string()) return f = "tap needs an object path", false;
        if (!ui::tap(runner.engine(), s["tap"].get<std::string>(), &why)) return f = why, false;
        return true;
    });
    runner.addStep("slider", [&runner](const eng::Json& s, std::string& f) {
        std::string why;
        if (!s["slider"].is_string() || !s.contains("value") || !s["value"].is_number())
            return f = "slider needs an object path and a \"value\"", false;
        if (!ui::setSlider(runner.engine(), s["slider"].get<std::string>(), s["value"].get<float>(), &why))
            return f = why, false;
        return true;
    });
    runner.addCheck("text", [&runner](const eng::Json& c, std::string& actual) {
        eng::GameObject* o = runner.object(c["text"].get<std::string>(), actual);
        if (!o) return false;
        auto* t = o->getComponent<ui::Text>();
        if (!t) return actual = "no Text there", false;
        // Set before the comparison, so a mismatch can report the text that was found. A condition
        // without a string "is" does not hold, even though the object has a Text.
        actual = "\"" + t->text + "\"";
        return c.contains("is") && c["is"].is_string() && t->text == c["is"].get<std::string>();
    });
    runner.addCheck("cue", [](const eng::Json& c, std::string& actual) {
        // {"cue": "win", "count": 1}: how many times a clip has been started.
        audio::NullBackend* rec = audio::AudioSystem::get().recorder();
        if (!rec) return actual = "sounds are not recorded with a sound device", false;
        const int n = rec->countPlayed(c["cue"].get<std::string>());
        actual = std::to_string(n) + " time(s)";
        // Without "count" one start is enough; with it the number must match exactly, so "count":
        // 0 asserts that the clip was not started.
        return c.contains("count") ? n == c["count"].get<int>() : n > 0;
    });
    // These run last, and adding a key again replaces its entry, so a step or check registered in
    // them under a name used above would take over.
    addMissionSteps(runner);
    addWeaponSteps(runner);
    addHuntSteps(runner);
    addFrontendSteps(runner);
}

}  // namespace app
