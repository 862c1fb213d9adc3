#pragma once
// What the game asks of the operating system: open a web address in the browser, quit.
// Each engine (each run) keeps its own requests: headless runs record them, and the window
// driver installs real handlers on the engine it shows. The static calls act on the live engine.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Engine;

class Platform {
public:
    // Opens http and https addresses only; an empty address opens nothing. Returns whether it
    // was handed on.
    static bool openURL(const std::string& url);
    static void quit();

    static const std::vector<std::string>& openedURLs();
    static bool quitRequested();

    static void setOpenHandler(Engine& engine, std::function<void(const std::string&)> handler);
    static void setQuitHandler(Engine& engine, std::function<void()> handler);
};

}  // namespace eng
