#include "missions/LevelTable.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"

namespace game {

bool readLevelTable(LevelTable& out, std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to read the level table for", false;
    const auto path = eng::engine().options().assetsDir / "missions" / "levels.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return err = "cannot read \"" + path.string() + "\"", false;
    std::stringstream text;
    text << in.rdbuf();
    LevelTable table;
    if (!eng::recordFromJson(text.str(), table, err)) return err = "\"" + path.string() + "\": " + err, false;
    out = std::move(table);
    return true;
}

}  // namespace game
