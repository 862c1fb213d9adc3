/*
 * Finds the player's data folder and makes sure it exists. chooseDataDir() only works out a path
 * from its arguments; dataDir() feeds it the environment, then creates and checks the result. An
 * empty path from the first becomes a logged failure in the second.
 */
#include "platform/engine/DataDir.h"

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>

#include "platform/engine/Log.h"

namespace eng {

namespace fs = std::filesystem;

fs::path chooseDataDir(std::string_view overridePath, const char* xdgDataHome, const char* home) {
    if (!overridePath.empty()) {
        std::error_code ec;
        fs::path p = fs::absolute(fs::path(overridePath), ec);
        // If no absolute path can be formed, the override is used as it was given.
        return ec ? fs::path(overridePath) : p;
    }
    if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome) / "hunter";
    if (home && *home) return fs::path(home) / ".local" / "share" / "hunter";
    return {};
}

std::optional<fs::path> dataDir(std::string_view overridePath) {
    fs::path dir = chooseDataDir(overridePath, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (dir.empty()) {
        Log::error("no data folder: give --data-dir, or set XDG_DATA_HOME or HOME");
        return std::nullopt;
    }
    std::error_code ec;
    // True only when the folder is new, so the permissions of one that already existed are left
    // alone. A failure to set them does not stop the folder from being returned.
    bool created = fs::create_directories(dir, ec);
    if (ec) {
        Log::error(fmt::format("cannot create data folder \"{}\": {}", dir.string(), ec.message()));
        return std::nullopt;
    }
    if (!fs::is_directory(dir, ec)) {
        Log::error(fmt::format("cannot use data folder \"{}\": it exists and is not a folder", dir.string()));
        return std::nullopt;
    }
    // Saved progress is the player's own business.
    if (created) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

}  // namespace eng
