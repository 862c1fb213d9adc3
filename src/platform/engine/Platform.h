#pragma once
// What the game asks of the operating system: open a web address in the browser, quit.
// Headless runs record the requests; the window driver installs real handlers.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Platform {
public:
    // Opens http and https addresses only; an empty address opens nothing. Returns whether it
    // was handed on.
    static bool openURL(const std::string& url);
    static void quit();

    static const std::vector<std::string>& openedURLs();
    static bool quitRequested();
    static void reset();  // forgets what was recorded (tests)

    static void setOpenHandler(std::function<void(const std::string&)> handler);
    static void setQuitHandler(std::function<void()> handler);
};

}  // namespace eng
