#pragma once
// The player's data folder, where the settings store lives.
#include <filesystem>
#include <optional>
#include <string_view>

namespace eng {

// Picks the folder without touching the disk: `overridePath` (the --data-dir option) when it is
// not empty, else `xdgDataHome`/hunter, else `home`/.local/share/hunter. A relative
// XDG_DATA_HOME is ignored, as the XDG base-directory rules ask; a relative override is taken
// against the current folder. Returns an empty path when none of the three is set.
std::filesystem::path chooseDataDir(std::string_view overridePath, const char* xdgDataHome, const char* home);

// The folder chosen from the environment ($XDG_DATA_HOME, $HOME), created with its parents when
// missing (the last level private to the player). On failure writes one error line naming the
// folder and the reason, and returns nothing.
std::optional<std::filesystem::path> dataDir(std::string_view overridePath = {});

}  // namespace eng
