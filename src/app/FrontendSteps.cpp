// Scenario steps and checks for the front end: installation settings (as --set gives them), the
// shared game state that crosses scene changes, the sound switch, the textures of shared materials (gun skins), and
// what images, bars and sliders show.
#include <cmath>

#include "app/Scenario.h"
#include "platform/assets/Material.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Platform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "state/GameManager.h"

namespace app {

namespace {

using game::GameManager;

// The shared game state by field name; null for an unknown name.
const eng::RunValue<int>* intState(const std::string& name) {
    static const std::pair<const char*, const eng::RunValue<int>*> kInts[] = {
        {"GunNum", &GameManager::GunNum},   {"Headshots", &GameManager::Headshots},
        {"TempGun", &GameManager::TempGun}, {"ChapterNo", &GameManager::ChapterNo},
        {"Mode", &GameManager::Mode},       {"missioncash", &GameManager::missioncash},
        {"failed", &GameManager::failed},
    };
    for (auto& [n, p] : kInts)
        if (name == n) return p;
    return nullptr;
}

const eng::RunValue<bool>* boolState(const std::string& name) {
    if (name == "sound") return &GameManager::sound;
    if (name == "startad") return &GameManager::startad;
    return nullptr;
}

bool number(const eng::Json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

}  // namespace

void addFrontendSteps(ScenarioRunner& runner) {
    runner.addStep("config", [&runner](const eng::Json& s, std::string& f) {
        // {"config": "dev.keys", "value": "true"}: an installation setting, as --set gives it.
        if (!s["config"].is_string() || !s.contains("value") || !s["value"].is_string())
            return f = "config needs a key and a \"value\" text", false;
        runner.engine().config().set(s["config"].get<std::string>(), s["value"].get<std::string>());
        return true;
    });
    runner.addCheck("soundOff", [](const eng::Json& c, std::string& actual) {
        // {"soundOff": true}: the game's sound switch (the mute, not the listener's pause).
        const bool muted = audio::AudioSystem::muted();
        actual = muted ? "sound off" : "sound on";
        return c["soundOff"].is_boolean() && muted == c["soundOff"].get<bool>();
    });
    runner.addCheck("gameState", [](const eng::Json& c, std::string& actual) {
        // {"gameState": "GunNum", "is": 1}: a value of the shared game state.
        const std::string name = c["gameState"].is_string() ? c["gameState"].get<std::string>() : "";
        if (const eng::RunValue<int>* i = intState(name)) {
            actual = std::to_string(*i);
            return c.contains("is") && c["is"].is_number_integer() && *i == c["is"].get<int>();
        }
        if (const eng::RunValue<bool>* b = boolState(name)) {
            actual = *b ? "true" : "false";
            return c.contains("is") && c["is"].is_boolean() && *b == c["is"].get<bool>();
        }
        return actual = "no shared value named \"" + name + "\"", false;
    });
    runner.addCheck("texture", [](const eng::Json& c, std::string& actual) {
        // {"texture": "Gun_SniperRifle", "is": "GunSkin_SniperRifle_1"}: the "_MainTex" of a shared
        // material.
        if (!c["texture"].is_string() || !c.contains("is") || !c["is"].is_string())
            return actual = "texture needs a material name and \"is\": a texture name", false;
        std::string err;
        auto m = eng::AssetTraits<assets::Material>::load(c["texture"].get<std::string>(), err);
        if (!m) return actual = err, false;
        auto t = m->mainTexture();
        actual = t ? "\"" + t->name + "\"" : "no texture";
        return t && t->name == c["is"].get<std::string>();
    });
    runner.addCheck("fill", [&runner](const eng::Json& c, std::string& actual) {
        // {"fill": "Path", "is": 0.5, "within": 0.001}: an image's fill amount.
        eng::GameObject* o = runner.object(c["fill"].is_string() ? c["fill"].get<std::string>() : "", actual);
        if (!o) return false;
        auto* img = o->getComponent<ui::Image>();
        float want = 0;
        if (!img) return actual = "no Image there", false;
        if (!number(c.value("is", eng::Json()), want)) return actual = "fill needs \"is\": a number", false;
        actual = std::to_string(img->fillAmount());
        return std::abs(img->fillAmount() - want) <= c.value("within", 1e-3f);
    });
    runner.addCheck("sprite", [&runner](const eng::Json& c, std::string& actual) {
        // {"sprite": "Path", "is": "icon_sound_off"}: the sprite an image shows (its override first).
        eng::GameObject* o =
            runner.object(c["sprite"].is_string() ? c["sprite"].get<std::string>() : "", actual);
        if (!o) return false;
        auto* img = o->getComponent<ui::Image>();
        if (!img) return actual = "no Image there", false;
        const auto& s = img->activeSprite();
        actual = s ? "\"" + s->name + "\"" : "no sprite";
        return s && c.contains("is") && c["is"].is_string() && s->name == c["is"].get<std::string>();
    });
    runner.addCheck("sliderValue", [&runner](const eng::Json& c, std::string& actual) {
        // {"sliderValue": "Path", "is": 2, "within": 0.001}: a slider's value.
        eng::GameObject* o =
            runner.object(c["sliderValue"].is_string() ? c["sliderValue"].get<std::string>() : "", actual);
        if (!o) return false;
        auto* s = o->getComponent<ui::Slider>();
        float want = 0;
        if (!s) return actual = "no Slider there", false;
        if (!number(c.value("is", eng::Json()), want))
            return actual = "sliderValue needs \"is\": a number", false;
        actual = std::to_string(s->value());
        return std::abs(s->value() - want) <= c.value("within", 1e-3f);
    });
    runner.addCheck("urlOpened", [](const eng::Json& c, std::string& actual) {
        // {"urlOpened": "https://..."}: that address was handed to the browser in this run.
        const auto& urls = eng::Platform::openedURLs();
        actual = std::to_string(urls.size()) + " address(es)";
        if (!c["urlOpened"].is_string()) return false;
        for (const auto& u : urls)
            if (u == c["urlOpened"].get<std::string>()) return true;
        return false;
    });
}

}  // namespace app
