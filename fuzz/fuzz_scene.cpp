// Scene and prefab files, with every component type of the game registered and the shipped
// assets behind them: an input is staged as a scene (as --validate does) and, when it has an
// "object", as a prefab template; nothing is brought to life.
#include <memory>

#include "FuzzSupport.h"
#include "app/RegisterAll.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"

namespace {
eng::Engine& engine() {
    static eng::Engine* e = [] {
        fuzz::quietLog();
        app::registerAllTypes();
        eng::EngineOptions options;
        const char* assets = std::getenv("HUNT_ASSETS");
        options.assetsDir = assets ? std::filesystem::path(assets) : std::filesystem::path(HUNT_SOURCE_DIR) / "assets";
        options.deterministicLoads = true;
        return new eng::Engine(options);  // lives for the process, as in the game
    }();
    return *e;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    eng::Engine& e = engine();
    auto scene = eng::parseSceneText("Fuzzed", "Fuzzed.json", fuzz::asText(data, size));
    const std::string err = e.validateSceneData(*scene);
    (void)err;
    if (scene->error.empty() && scene->json.is_object() && scene->json.contains("object")) {
        eng::SceneBuilder builder(e, "prefab \"Fuzzed\" (Fuzzed.json)", true);
        eng::GameObject* root = nullptr;
        std::string why;
        const bool ok = builder.buildOne(scene->json["object"], root, why);
        if (!ok && why.empty()) fuzz::broken("a refused prefab without an error line");
        if (ok) {
            const auto made = builder.created();
            for (auto it = made.rbegin(); it != made.rend(); ++it) e.discardStaged(*it);
        }
    }
    return 0;
}
