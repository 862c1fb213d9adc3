// Window mode: the same frame loop, driven by the real clock, drawn by the renderer, with sound.
#include <iostream>

#include "app/Run.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Window.h"

namespace app {

int runWindow(eng::Engine& engine, const CommandLine& cmd, const std::string& startScene,
              std::function<void()> afterFirstFrame) {
    render::Window window;
    render::WindowOptions wo;
    wo.width = cmd.width;
    wo.height = cmd.height;
    if (!window.open(wo)) {
        std::cerr << "hunt: no window could be opened (is there a display?); --headless runs without one\n";
        return 1;
    }
    // Sound needs a device (without one the game plays silently); sources are made with the scene.
    engine.system<audio::AudioSystem>().useDevice();
    window.attach(engine);
    if (!engine.loadSceneNow(startScene)) {
        std::cerr << "hunt: cannot start in scene \"" << startScene << "\"\n";
        return 1;
    }
    render::RunOptions ro;
    ro.afterFirstFrame = std::move(afterFirstFrame);
    if (!cmd.screenshot.empty()) {
        ro.screenshot = cmd.screenshot;
        ro.screenshotFrame = cmd.screenshotFrame;
    }
    return window.run(engine, ro);
}

}  // namespace app
