#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/assets/AssetLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/render/Gamepad.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImGuiPainter.h"
#include "platform/render/InputMapper.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Painter.h"
#include "platform/render/PointerCapture.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TouchControls.h"
#include "platform/ui/Draw.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Gui.h"

namespace render {

namespace {

// A scalable font for the UI: DejaVu Sans when installed (fonts-dejavu-core), else ImGui's own.
ImFont* loadFont() {
    ImGuiIO& io = ImGui::GetIO();
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf"};
    for (const char* path : candidates) {
        if (!std::filesystem::exists(path)) continue;
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 2;
        // Drawn at many sizes from one atlas: a large base keeps big titles sharp.
        if (ImFont* f = io.Fonts->AddFontFromFileTTF(path, 32.0f, &cfg)) return f;
    }
    return io.Fonts->AddFontDefault();
}

int sdlRefs = 0;
constexpr float kMouseUseTravel = 24.0f;  // pixels of mouse motion that say the mouse is in use  // open
                                          // windows; SDL's video subsystem stays up while there is one

bool isPointerEvent(const SDL_Event& ev) {
    return ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
           ev.type == SDL_MOUSEWHEEL;
}

// A frame around the control a gamepad has the focus on.
void drawFocus(Painter& p, eng::Engine& e) {
    ui::Focus& f = ui::Focus::of(e);
    ui::Rect r;
    if (!f.shown() || !f.focusRect(e, r)) return;
    const float t = std::max(3.0f, p.size().y / 270.0f);
    const eng::Color c{1.0f, 0.86f, 0.3f, 1.0f};
    p.fillRect({r.x - 2 * t, r.y - 2 * t, r.width + 4 * t, t}, c);
    p.fillRect({r.x - 2 * t, r.yMax() + t, r.width + 4 * t, t}, c);
    p.fillRect({r.x - 2 * t, r.y - t, t, r.height + 2 * t}, c);
    p.fillRect({r.xMax() + t, r.y - t, t, r.height + 2 * t}, c);
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GlRenderer renderer;
    InputMapper input;
    Gamepad pad;
    TouchControls touch;
    std::vector<int> overlays;  // ids of the focus frame and the touch controls in the RenderWorld
    std::chrono::steady_clock::time_point lastPoll = std::chrono::steady_clock::now();
    ImFont* font = nullptr;
    bool imgui = false;
    bool sdlHeld = false;  // this window holds a reference on SDL's video subsystem
    eng::Engine* engine = nullptr;
    uint64_t engineRun = 0;  // engine's run number, to tell whether it still lives
    bool quit = false;
    bool captured = false;
    PointerCapture pointer;  // whether the mouse is held for looking around
    bool captureRequested = false;
    std::filesystem::path captureFile;
    Capture capture;
    bool captureWritten = false;
    int preparedScene = -1;  // the scene whose meshes and textures were uploaded

    // Polls in which mouse motion may be SDL's own, made by a change of the capture (a warp).
    int captureSettling = 0;
    float mouseTravel = 0;  // pixels the mouse moved since the last touch

    void applyCapture(bool want) {
        // On a touch screen there is no mouse to hold.
        want = want && !touch.shown();
        if (want == captured) return;
        captured = want;
        captureSettling = 2;
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(want ? SDL_DISABLE : SDL_ENABLE);
    }

    void readBack(int w, int h) {
        capture.width = w;
        capture.height = h;
        capture.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        std::vector<uint8_t> raw(capture.rgba.size());
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)  // GL reads from the bottom row up
            std::memcpy(&capture.rgba[static_cast<size_t>(y) * row],
                        &raw[static_cast<size_t>(h - 1 - y) * row], row);
        for (size_t i = 3; i < capture.rgba.size(); i += 4)
            capture.rgba[i] = 255;  // the picture, not GL's alpha
        captureWritten = false;
        if (!captureFile.empty()) {
            captureWritten = writePng(captureFile, w, h, capture.rgba);
            if (captureWritten)
                eng::Log::info("screenshot written to " + captureFile.string());
            else
                eng::Log::error("screenshot: cannot write " + captureFile.string());
        }
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    close();
}

bool Window::isOpen() const {
    return impl_->window != nullptr;
}

bool Window::open(const WindowOptions& o) {
    if (isOpen()) return true;
    Impl& s = *impl_;
    if (sdlRefs == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::Log::error(std::string("window: no display (") + SDL_GetError() + ")");
        return false;
    }
    ++sdlRefs;
    s.sdlHeld = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, o.width), std::max(1, o.height), flags);
    if (!s.window) {
        eng::Log::error(std::string("window: cannot open (") + SDL_GetError() + ")");
        close();
        return false;
    }
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        eng::Log::error(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        close();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.gl);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    if (epoxy_gl_version() < 33) {
        eng::Log::error("window: OpenGL 3.3 is needed, the driver offers " +
                        std::to_string(epoxy_gl_version() / 10) + "." +
                        std::to_string(epoxy_gl_version() % 10));
        close();
        return false;
    }
    eng::Log::info(std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::string err;
    if (!s.renderer.init(err)) {
        eng::Log::error("window: " + err);
        close();
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own is saved
    io.LogFilename = nullptr;
    s.font = loadFont();
    ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    s.imgui = true;
    s.pad.open();  // without pads (or their subsystem) the game plays on with mouse and keys
    return true;
}

void Window::close() {
    Impl& s = *impl_;
    detach();
    if (s.imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        s.imgui = false;
    }
    s.pad.close();
    if (s.gl) {
        s.renderer.shutdown();
        SDL_GL_DeleteContext(s.gl);
        s.gl = nullptr;
    }
    if (s.window) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.sdlHeld) {
        s.sdlHeld = false;
        if (--sdlRefs == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    s.captured = false;
}

void Window::attach(eng::Engine& engine) {
    Impl& s = *impl_;
    if (s.engine) detach();  // one engine at a time: its overlays and hooks go with it
    s.engine = &engine;
    s.engineRun = engine.runNumber();
    s.preparedScene = -1;  // scene handles count afresh in another engine
    engine.setRenderHook([this] { renderFrame(); });
    eng::Platform::setQuitHandler(engine, [this] { impl_->quit = true; });
    eng::Platform::setOpenHandler(engine, [](const std::string& url) { SDL_OpenURL(url.c_str()); });
    s.pad.bindings = InputMap::of(engine).pad();
    s.touch.bindings = InputMap::of(engine).touch();
    RenderWorld& world = engine.system<RenderWorld>();
    s.overlays = {world.addOverlay("focus", OverlayLayer::OverUI, -100,
                                   [&engine](Painter& p) { drawFocus(p, engine); }),
                  world.addOverlay("touch controls", OverlayLayer::OverUI, -90, [this, &engine](Painter& p) {
                      const RenderWorld& w = engine.system<RenderWorld>();
                      impl_->touch.draw(p, w.cursorLocked() && !w.pointerHolder());
                  })};
}

void Window::detach() {
    Impl& s = *impl_;
    if (!s.engine) return;
    // The engine may have gone first; then there is nothing left to take back.
    if (eng::Engine* e = eng::Engine::ofRun(s.engineRun)) {
        e->setRenderHook({});
        eng::Platform::setQuitHandler(*e, {});
        eng::Platform::setOpenHandler(*e, {});
        if (RenderWorld* w = e->findSystem<RenderWorld>())
            for (int id : s.overlays) w->removeOverlay(id);
    }
    s.overlays.clear();
    s.engine = nullptr;
}

Window::FrameStats Window::lastFrameStats() const {
    const GlRenderer::FrameStats& s = impl_->renderer.frameStats();
    return {s.drawCalls, s.triangles};
}

GlRenderer& Window::renderer() {
    return impl_->renderer;
}

Gamepad& Window::gamepad() {
    return impl_->pad;
}

TouchControls& Window::touch() {
    return impl_->touch;
}

eng::vec2 Window::size() const {
    if (!impl_->window) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::pollEvents() {
    Impl& s = *impl_;
    if (!s.window || !s.engine) return false;
    eng::Engine& e = *s.engine;
    RenderWorld& world = e.system<RenderWorld>();
    const bool taken = world.pointerHolder() != nullptr;
    s.applyCapture(s.pointer.wanted(world, taken));

    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    s.input.pixelScale = {ww > 0 ? float(dw) / ww : 1.0f, wh > 0 ? float(dh) / wh : 1.0f};
    const eng::vec2 drawable(static_cast<float>(dw), static_cast<float>(dh));
    const eng::vec2 windowSize(static_cast<float>(ww), static_cast<float>(wh));
    // Taps are hit-tested against the window as it is now, resized or not yet drawn.
    ui::Gui::of(e).setScreenSize(dw, dh);
    // Pads and touches play while the game holds the pointer; otherwise they work the menus.
    const bool play = world.cursorLocked() && !taken;
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - s.lastPoll).count();
    s.lastPoll = now;
    if (s.captureSettling > 0) --s.captureSettling;

    s.input.beginPoll(e);
    SDL_Event ev;
    bool open = true;
    while (SDL_PollEvent(&ev)) {
        if (s.pad.handle(ev, e, play)) continue;
        SDL_Event fromTouch;
        switch (s.touch.handle(ev, e, drawable, windowSize, play, fromTouch)) {
            case TouchControls::Result::Handled:
                s.mouseTravel = 0;
                continue;
            case TouchControls::Result::AsMouse:
                s.mouseTravel = 0;
                ev = fromTouch;
                break;
            case TouchControls::Result::NotTouch:
                if (s.touch.shown() || ui::Focus::of(e).shown()) {
                    // The mouse or the keys in use: the on-screen controls and the pad's focus frame
                    // go. Motion counts once it is more than a nudge and not SDL's own warp.
                    bool used =
                        ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEWHEEL;
                    if (ev.type == SDL_MOUSEMOTION && s.captureSettling == 0) {
                        s.mouseTravel += std::abs(float(ev.motion.xrel)) + std::abs(float(ev.motion.yrel));
                        used = s.mouseTravel > kMouseUseTravel;
                    }
                    if (used) {
                        s.touch.hide(e);
                        if (isPointerEvent(ev)) ui::Focus::of(e).setShown(false);
                    }
                }
                break;
        }
        if (s.imgui) ImGui_ImplSDL2_ProcessEvent(&ev);
        const bool leftPress = ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT;
        const eng::vec2 px =
            leftPress ? eng::vec2(ev.button.x * s.input.pixelScale.x, ev.button.y * s.input.pixelScale.y)
                      : eng::vec2(0, 0);
        // A layer that takes the pointer (a full-screen ad) gets its presses: the game and its
        // UI under it see none of it.
        if (taken && isPointerEvent(ev)) {
            if (const RenderWorld::PointerTaker* holder = world.pointerHolder();
                leftPress && holder && holder->press)
                holder->press(drawable, px);
            continue;
        }
        if (leftPress && !s.captured && s.pointer.pressStepsBackIn(e, world, px)) {
            s.applyCapture(s.pointer.wanted(world, taken));
            continue;
        }
        if (!s.input.handle(ev, e, s.captured)) open = false;
    }
    s.input.endPoll(e);
    s.pad.endPoll(e, play, dt);
    s.touch.endPoll(e, drawable);
    if (s.input.takeEscape()) s.pointer.stepOut();
    s.applyCapture(s.pointer.wanted(world, taken));
    if (s.quit) open = false;
    return open;
}

void Window::renderFrame() {
    Impl& s = *impl_;
    if (!s.window || !s.engine) return;
    eng::Engine& e = *s.engine;
    RenderWorld& world = e.system<RenderWorld>();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    if (w <= 0 || h <= 0) return;

    // The quality the player chose, applied at once when it changes.
    const int quality = graphicsQuality(e.settings());
    if (quality != s.renderer.quality().level) s.renderer.setQuality(qualityPreset(quality));
    s.renderer.beginFrame(w, h);
    // A new scene: everything it may draw goes to the GPU now, not when first seen in play.
    if (e.activeScene().handle != s.preparedScene) {
        s.preparedScene = e.activeScene().handle;
        assets::AssetLibrary::Loaded loaded = e.system<assets::AssetLibrary>().loaded();
        for (const eng::GameObject* o : e.objects())
            for (const auto& c : o->components())
                if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                    if (r->mesh) loaded.meshes.push_back(r->mesh);
                    if (r->model)
                        for (const assets::ModelPart& p : r->model->parts) loaded.meshes.push_back(p.mesh);
                    if (r->material)
                        for (const auto& [property, t] : r->material->textures())
                            loaded.textures.push_back(t);
                }
        s.renderer.prepare(loaded.meshes, loaded.textures);
    }
    for (Camera* cam : world.camerasInDepthOrder()) s.renderer.drawCamera(*cam, world, w, h);
    s.renderer.present(w, h);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    const eng::vec2 screen(static_cast<float>(w), static_cast<float>(h));
    // ImGui would lay out in window coordinates; our overlays and UI work in drawable pixels.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();

    const ImGuiPainter::TextureIds textureId = [&s](const assets::Texture& t) -> ImTextureID {
        GLuint name = s.renderer.texture(t);
        return name ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)) : nullptr;
    };
    ImGuiPainter under(ImGui::GetBackgroundDrawList(), screen, s.font, textureId);
    world.drawOverlays(under, OverlayLayer::UnderUI);

    ui::runGuiPass(e);
    ui::draw(e, under);  // the same list, over the under-UI overlays

    ImGuiPainter over(ImGui::GetForegroundDrawList(), screen, s.font, textureId);
    world.drawOverlays(over, OverlayLayer::OverUI);  // the fader and the ad among them

    ImGui::Render();
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (s.captureRequested) {
        s.captureRequested = false;
        s.readBack(w, h);
    }
    s.renderer.endFrame();
    SDL_GL_SwapWindow(s.window);
}

int Window::run(eng::Engine& engine, const RunOptions& o) {
    if (impl_->engine != &engine) attach(engine);
    engine.makeCurrent();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int frames = 0;
    int status = 0;
    while (true) {
        if (!pollEvents() || eng::Platform::quitRequested()) break;
        const bool shotNow = !o.screenshot.empty() && frames + 1 == std::max(1, o.screenshotFrame);
        if (shotNow) requestCapture(o.screenshot);
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.frame(std::min(dt, 0.1));
        ++frames;
        if (frames == 1 && o.afterFirstFrame) o.afterFirstFrame();
        if (shotNow) {
            if (!lastCaptureWritten()) status = 1;
            if (o.quitAfterScreenshot) break;
        }
        if (o.maxFrames > 0 && frames >= o.maxFrames) break;
    }
    return status;
}

void Window::requestCapture(std::filesystem::path file) {
    impl_->captureRequested = true;
    impl_->captureFile = std::move(file);
}

const Capture& Window::lastCapture() const {
    return impl_->capture;
}
bool Window::lastCaptureWritten() const {
    return impl_->captureWritten;
}

bool Window::writePng(const std::filesystem::path& file, int width, int height,
                      const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace render
