#pragma once
// The missions' level table (assets/missions/levels.json): the content generators build the mission
// scenes and the level screen's briefings from it, and the game reads from it which scene each
// waves level plays in, so that one list holds it. Of the file the game reads only that list; the
// rest is the generators'.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace game {

struct WavesTable {
    std::vector<std::string> scenes;  // waves level n plays in scenes[n]

    static void bind(eng::RecordBinder<WavesTable>& b) { b.field("scenes", &WavesTable::scenes); }
};

struct LevelTable {
    WavesTable waves;

    static void bind(eng::RecordBinder<LevelTable>& b) { b.field("waves", &LevelTable::waves); }
};

// Reads the running engine's table; false with the reason when the file is missing or bad.
bool readLevelTable(LevelTable& out, std::string& err);

}  // namespace game
