#pragma once
// Which scene a waves level plays in. The missions read that table from assets/missions/levels.json
// (a waves mission's Next goes by it); the level screen's start asks through this hook, which the
// missions set when their types are registered, since the front end is built below them and cannot
// call them.
#include <optional>
#include <string>

namespace game {

using WavesSceneTable = std::optional<std::string> (*)(int level);

void setWavesSceneTable(WavesSceneTable table);
// The mission scene of waves level `level`; empty when there is none (or no table is set).
std::optional<std::string> wavesScene(int level);

}  // namespace game
