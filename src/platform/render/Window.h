#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, the 3D renderer, Dear ImGui for the
// UI canvases, labels and full-screen overlays, input into the engine, and screenshots.
//
//   render::Window window;
//   if (!window.open()) return 1;            // "Hunter", 1280 x 720, resizable, vsync
//   window.attach(engine);                   // draws at the end of every engine frame
//   return window.run(engine, {});           // until the window is closed or the game quits
//
// Each frame: the enabled cameras in depth order, the overlays under the UI (rain, blood), the
// UI canvases and immediate-mode labels, the overlays over the UI (the fader and the ad register
// theirs), and a pointer taker (the ad) gets the pointer while it holds it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace render {

class GlRenderer;
class Gamepad;
class TouchControls;

struct WindowOptions {
    std::string title = "Hunter";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;  // for tools that only want pictures
};

struct RunOptions {
    int maxFrames = 0;                 // 0: until quit
    std::filesystem::path screenshot;  // written after `screenshotFrame` frames when set
    int screenshotFrame = 60;
    bool quitAfterScreenshot = true;
    std::function<void()> afterFirstFrame;  // called once, when the first frame is on the screen
};

// A frame read back from the window: RGBA8, rows from the top.
struct Capture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its GL context. False with one error line when there is no display or
    // no OpenGL 3.3 (the caller falls back to headless or gives up).
    bool open(const WindowOptions& options = {});
    bool isOpen() const;
    void close();

    // Draws at the end of every frame of `engine` and takes its quit and browser requests.
    void attach(eng::Engine& engine);
    void detach();

    // Moves pending window events into the engine's input. False once the window was closed.
    bool pollEvents();
    // Draws one frame and shows it (the engine's render hook calls this).
    void renderFrame();
    // Polls and steps the engine with the real clock (steps clamped to 0.1 s) until the window
    // closes, the game quits or maxFrames have run. Returns 0, or 1 when a screenshot failed.
    int run(eng::Engine& engine, const RunOptions& options);

    // The next rendered frame is read back: written as PNG to `file` when it is not empty, and
    // kept for lastCapture().
    void requestCapture(std::filesystem::path file = {});
    const Capture& lastCapture() const;
    bool lastCaptureWritten() const;

    // What the last rendered frame drew in 3D (all cameras together).
    struct FrameStats {
        int drawCalls = 0;
        int64_t triangles = 0;
    };
    FrameStats lastFrameStats() const;
    // The 3D renderer (valid while the window is open).
    GlRenderer& renderer();
    // The gamepads and the touch controls of the window.
    Gamepad& gamepad();
    TouchControls& touch();

    // Drawable size in pixels.
    eng::vec2 size() const;

    // Writes RGBA8 pixels (rows from the top) as a PNG file.
    static bool writePng(const std::filesystem::path& file, int width, int height,
                         const std::vector<uint8_t>& rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
