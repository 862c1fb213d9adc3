/*
 * Keeps the open-address and quit requests of a run in a subsystem of the engine, and passes them
 * to handlers when these are installed. Requests and queries use the current engine, while the
 * setters name theirs. Requests are recorded even with no handler, so they can be read back
 * afterwards.
 */
#include "platform/engine/Platform.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace eng {

namespace {
// One run's requests and the handlers the window installed for it.
struct PlatformState : Subsystem {
    std::vector<std::string> opened;
    bool quit = false;
    std::function<void(const std::string&)> open;
    std::function<void()> onQuit;
};
PlatformState& state() {
    return engine().system<PlatformState>();
}
bool safeScheme(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) return false;
    // No control characters: the address goes to another program.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

bool Platform::openURL(const std::string& url) {
    if (url.empty()) return false;
    if (!safeScheme(url)) {
        Log::error("not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    PlatformState& s = state();
    // Recorded before the handler runs; true means the address was accepted, not that anything
    // opened it.
    s.opened.push_back(url);
    if (s.open) s.open(url);
    return true;
}

void Platform::quit() {
    PlatformState& s = state();
    // Set first, so the handler already sees quitRequested() as true.
    s.quit = true;
    if (s.onQuit) s.onQuit();
}

const std::vector<std::string>& Platform::openedURLs() {
    return state().opened;
}
bool Platform::quitRequested() {
    return state().quit;
}
void Platform::setOpenHandler(Engine& engine, std::function<void(const std::string&)> h) {
    engine.system<PlatformState>().open = std::move(h);
}
void Platform::setQuitHandler(Engine& engine, std::function<void()> h) {
    engine.system<PlatformState>().onQuit = std::move(h);
}

}  // namespace eng
