/*
 * Loads the level table from the running engine's assets folder, turning each failure into a
 * reason that names the file.
 */
#include "missions/LevelTable.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FileText.h"

namespace game {

bool readLevelTable(LevelTable& out, std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to read the level table for", false;
    const auto path = eng::engine().options().assetsDir / "missions" / "levels.json";
    std::string text, why;
    if (eng::readTextFile(path, text, why) != eng::FileRead::Ok)
        return err = "cannot read \"" + path.string() + "\"" + (why.empty() ? "" : ": " + why), false;
    // Parsed into a local first, so a bad file leaves the caller's table as it was.
    LevelTable table;
    if (!eng::recordFromJson(text, table, err)) return err = "\"" + path.string() + "\": " + err, false;
    out = std::move(table);
    return true;
}

}  // namespace game
