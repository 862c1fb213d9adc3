#include "frontend/WavesScenes.h"

#include "frontend/SceneNames.h"

namespace game {

namespace {
WavesSceneTable gTable = nullptr;
}  // namespace

void setWavesSceneTable(WavesSceneTable table) {
    gTable = table;
}

std::optional<std::string> wavesScene(int level) {
    if (!gTable) return std::nullopt;
    std::optional<std::string> scene = gTable(level);
    // The table's way back to the menu after the last level is no level of its own.
    if (scene && *scene == scenes::MainMenu) return std::nullopt;
    return scene;
}

}  // namespace game
