#include "platform/engine/Platform.h"

#include "platform/engine/Log.h"

namespace eng {

namespace {
struct State {
    std::vector<std::string> opened;
    bool quit = false;
    std::function<void(const std::string&)> open;
    std::function<void()> onQuit;
};
State& state() {
    static State s;
    return s;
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
    State& s = state();
    s.opened.push_back(url);
    if (s.open) s.open(url);
    return true;
}

void Platform::quit() {
    State& s = state();
    s.quit = true;
    if (s.onQuit) s.onQuit();
}

const std::vector<std::string>& Platform::openedURLs() { return state().opened; }
bool Platform::quitRequested() { return state().quit; }
void Platform::reset() {
    state().opened.clear();
    state().quit = false;
}
void Platform::setOpenHandler(std::function<void(const std::string&)> h) { state().open = std::move(h); }
void Platform::setQuitHandler(std::function<void()> h) { state().onQuit = std::move(h); }

}  // namespace eng
