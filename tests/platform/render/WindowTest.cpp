// The window under a real (or virtual, Xvfb) display: a scene with models, a light, a main camera
// and a weapon camera, the UI, overlays and the screen fader, read back and written as PNG.
// Skipped when no display can be opened.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ads/Mediation.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/engine/Platform.h"
#include "platform/fader/Fader.h"
#include "platform/ads/AdOverlay.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Window.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

// Plain ints, so that channels can be added up and subtracted without wrapping at 255.
struct Rgb {
    int r, g, b;
};

// Pixels are stored row by row from the top, four bytes each. In a picture 640 wide, x = 2 and y =
// 1 start at byte (640 + 2) * 4 = 2568. The caller keeps x and y inside the picture.
Rgb at(const render::Capture& c, int x, int y) {
    const uint8_t* p = &c.rgba[(static_cast<size_t>(y) * c.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Mean colour of a block of the picture.
Rgb mean(const render::Capture& c, int x0, int y0, int w, int h) {
    // n ends as w * h and divides the sums, so the block needs at least one pixel. The division
    // rounds down.
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Rgb p = at(c, x, y);
            r += p.r, g += p.g, b += p.b, ++n;
        }
    return {int(r / n), int(g / n), int(b / n)};
}

// Sum of the channel differences: 0 for equal colours, 765 between black and white. (10, 20, 30)
// and (20, 10, 30) are 20 apart.
int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The two cameras split the layers between them. The rifle is on layer 8, bit 1 << 8 = 256; the
// main camera's mask -257 has every bit but that one, and the weapon camera's 256 has only that
// one. The weapon camera has the higher depth and clears just the depth buffer, so the rifle goes
// over the finished view and no scenery can cut into it. The canvas has the window's size as its
// reference, so UI units are pixels in the checks.
const char* kScene = R"({
  "environment": {"ambient": [0.45, 0.47, 0.5], "fog": {"start": 60, "end": 300}},
  "objects": [
    {"id": "sun", "name": "Sun", "rotation": [45, -30, 0], "components": [{"type": "Light", "intensity": 1.1}]},
    {"id": "ground", "name": "Ground", "components": [{"type": "MeshRenderer", "model": "Terrain_Forest"}]},
    {"id": "stag", "name": "Stag", "position": [-1.6, 0, 7], "rotation": [0, 70, 0],
     "components": [{"type": "MeshRenderer", "model": "Stag"}]},
    {"id": "ele", "name": "Elephant", "position": [5, 0, 16], "rotation": [0, -120, 0],
     "components": [{"type": "MeshRenderer", "model": "Elephant"}]},
    {"id": "jeep", "name": "Jeep", "position": [-7, 0, 14], "rotation": [0, 30, 0],
     "components": [{"type": "MeshRenderer", "model": "Jeep"}]},
    {"id": "tree1", "name": "Tree1", "position": [-12, 0, 24], "components": [{"type": "MeshRenderer", "model": "Tree"}]},
    {"id": "tree2", "name": "Tree2", "position": [11, 0, 28], "components": [{"type": "MeshRenderer", "model": "Tree"}]},
    {"id": "soldier", "name": "Soldier", "position": [1.8, 0, 9], "rotation": [0, 200, 0],
     "components": [{"type": "MeshRenderer", "model": "Soldier"}]},
    {"id": "cam", "name": "MainCamera", "tag": "MainCamera", "position": [0, 1.7, 0], "rotation": [6, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 65, "cullingMask": -257}, {"type": "RainEffect", "enabled": false}],
     "children": [
       {"id": "wcam", "name": "WeaponCamera", "components": [
          {"type": "Camera", "fieldOfView": 32, "depth": 1, "clearFlags": "Depth", "cullingMask": 256}]},
       {"id": "gun", "name": "Gun", "layer": 8, "position": [0.16, -0.16, 0.5], "rotation": [0, -4, 0],
        "components": [{"type": "MeshRenderer", "model": "AssaultRifle"}]}]},
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [640, 360]}], "children": [
      {"id": "coin", "name": "Coin", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [20, -20], "sizeDelta": [64, 64]},
        {"type": "Image", "sprite": "icon_coin"}]},
      {"id": "label", "name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [96, -30], "sizeDelta": [400, 50]},
        {"type": "Text", "text": "5000", "fontSize": 36, "color": [1, 1, 1, 1]}]}]},
    {"id": "blood", "name": "Blood", "active": false, "components": [{"type": "ScreenTint", "color": [1, 0, 0, 1], "overUI": true}]}
  ]})";

// Every test here gets a fresh world and a hidden-size window of 640 by 360 attached to its
// engine, after which each world.step() also draws a frame. The pixel positions in the tests
// depend on that size.
class RenderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        render::registerTypes();
        ui::registerTypes();
        // GTEST_SKIP returns from SetUp, so attach is not reached and the test body does not run.
        if (!window.open({"Hunter", 640, 360, true, false, false}))
            GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        window.attach(world.engine());
    }
    // GoogleTest calls this after a skipped SetUp as well, so close also meets a window that did
    // not open.
    void TearDown() override { window.close(); }
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window is attached to this world's engine.
    test::TestWorld world;
    render::Window window;
};

TEST_F(RenderWindow, DrawsTheSceneTheWeaponOverItTheUiAndOverlays) {
    ASSERT_TRUE(world.loadJson("Window", kScene)) << world.log().lines().back().text;
    ASSERT_TRUE(window.pollEvents());
    EXPECT_EQ(window.size(), eng::vec2(640, 360));

    std::filesystem::path png = testing::TempDir() + "hunter-window-test.png";
    // Setting the variable keeps the picture at a chosen path for a look by eye.
    if (const char* keep = std::getenv("HUNT_RENDER_SHOT")) png = keep;
    // A picture left by an earlier run would satisfy the exists check below, so it goes first.
    std::filesystem::remove(png);
    // Asked for before the step, because the frame is drawn inside it.
    window.requestCapture(png);
    world.step();  // the engine's render hook draws the frame
    ASSERT_TRUE(window.lastCaptureWritten());
    ASSERT_TRUE(std::filesystem::exists(png));
    // A copy, since later captures replace the window's last one and the rain check compares
    // against this frame.
    const render::Capture shot = window.lastCapture();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 360);

    // Sky at the top: bluish and lighter than the ground at the bottom corners.
    Rgb sky = mean(shot, 300, 4, 40, 10);
    EXPECT_GT(sky.b, sky.r) << "sky " << sky.r << "," << sky.g << "," << sky.b;
    Rgb ground = mean(shot, 4, 330, 30, 25);
    EXPECT_GT(ground.g, ground.b) << "grass is green: " << ground.r << "," << ground.g << "," << ground.b;
    // The weapon camera draws the rifle, dark metal, over the lower right of the view.
    int dark = 0;
    // Every fourth pixel each way gives 40 * 80 = 3200 samples of the lower right quarter. One
    // counts as dark when its channels add up to under 150, below 50 on average.
    for (int y = 200; y < 360; y += 4)
        for (int x = 320; x < 640; x += 4) {
            Rgb p = at(shot, x, y);
            if (p.r + p.g + p.b < 150) ++dark;
        }
    EXPECT_GT(dark, 40) << "no gun in the lower right";
    // The stag stands left of centre, brown against the background.
    Rgb stag = mean(shot, 225, 150, 40, 40);
    EXPECT_GT(distance(stag, sky), 60);
    // The coin sprite sits at the top-left corner, gold.
    Rgb coin = mean(shot, 42, 42, 20, 20);
    // The sprite covers pixels 20 to 84 both ways, 64 from an offset of 20, so the sampled block
    // from 42 to 62 lies in its middle, away from the edges.
    EXPECT_GT(coin.r, 180);
    EXPECT_GT(coin.g, 120);
    EXPECT_LT(coin.b, 100);

    // An overlay over the UI covers everything; rain draws streaks when enabled.
    world.find("Blood").setActive(true);
    window.requestCapture();
    world.step();
    // Averaged over the whole frame, UI included, so an area left uncovered would pull red down or
    // the other channels up.
    Rgb red = mean(window.lastCapture(), 0, 0, 640, 360);
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g + red.b, 20);
    // The tint has to go first, or it would hide the rain.
    world.find("Blood").setActive(false);
    world.get<render::RainEffect>("MainCamera").setEnabled(true);
    window.requestCapture();
    world.step();
    const render::Capture rain = window.lastCapture();
    int changed = 0;
    // Steps from pixel to pixel and compares the blue byte. Nothing else in the scene has changed
    // since the first shot, so a difference over 20 is put down to the rain.
    for (size_t i = 0; i < rain.rgba.size(); i += 4)
        if (std::abs(rain.rgba[i + 2] - shot.rgba[i + 2]) > 20) ++changed;
    EXPECT_GT(changed, 500) << "rain streaks expected over the view";
    EXPECT_TRUE(world.log().lines().empty() || !world.log().anyContaining("error"));
}

TEST_F(RenderWindow, TheScreenFaderCoversTheViewAndTheUi) {
    ASSERT_TRUE(world.loadJson("Window", kScene));
    fader::Fader& fader = fader::Fader::instance();
    // Opaque blue: anything that shows through adds red or green, which the checks below keep
    // under 20.
    fader.setColor({0, 0, 1, 1});
    // Here fadeIn brings the cover in, and a time of zero makes it complete at the next step.
    fader.fadeIn(0);
    window.requestCapture();
    world.step();  // the fader's step covers the screen before the frame is drawn
    ASSERT_FLOAT_EQ(fader.alpha(), 1.0f);
    // The coin is checked on its own because it is at most 64 * 64 of 640 * 360 pixels, under 2
    // percent, and would hardly move the mean of the frame.
    for (Rgb p : {mean(window.lastCapture(), 0, 0, 640, 360), mean(window.lastCapture(), 42, 42, 20, 20)}) {
        EXPECT_GT(p.b, 240);
        EXPECT_LT(p.r + p.g, 20) << "the view or the coin shows through: " << p.r << "," << p.g;
    }
}

TEST_F(RenderWindow, AFullScreenAdCoversTheGameAndItsCloseControlClosesIt) {
    ASSERT_TRUE(world.loadJson("Window", kScene));
    const std::filesystem::path inventory = testing::TempDir() + "hunter-window-ads.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the mediation is given its path.
    std::ofstream(inventory) << R"({"networks": [{"name": "Pinewood", "cpm": 2, "priceAccuracy": "Bid",
        "fillRate": 1, "adLength": 8}]})";
    ads::MediationConfig config;
    config.inventoryPath = inventory;
    config.timings.bannerIntervalSeconds = 0;
    ads::Mediation mediation(config);
    // Hands out a pointer to a local object; the last line of the test takes it back.
    ads::Mediation::setShared(&mediation);
    world.engine().system<ads::AdOverlay>();  // what the engine's ad system installs
    std::shared_ptr<ads::MediationManager> manager = mediation.getManagerBuilder().initialize();
    mediation.tick(1.0);
    ASSERT_TRUE(manager->showAd(ads::AdType::Interstitial));

    window.requestCapture();
    world.step();
    const render::Capture shot = window.lastCapture();
    const ads::AdOverlayLayout l = ads::adOverlayLayout({640, 360});
    // This corner holds both sky and part of the coin, each much brighter than 60 when uncovered.
    EXPECT_LT(mean(shot, 2, 2, 40, 40).g, 60) << "the coin and the view are covered";
    Rgb card =
        mean(shot, int(l.card.x + l.card.width / 2) - 10, int(l.card.y + l.card.height / 2) - 10, 20, 20);
    EXPECT_GT(card.r + card.g + card.b, 600) << "the light ad card in the middle";

    // The close control, once offered, takes a click; a click elsewhere does not close the ad.
    mediation.tick(3.5);
    // Goes through SDL's own event queue, so the window's real routing is tested. Press and
    // release are both sent, as a press alone would leave the button held, and pollEvents then
    // handles them. The coordinates match the layout because it was worked out for the window's
    // size.
    auto click = [&](float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = static_cast<int>(x);
            ev.button.y = static_cast<int>(y);
            SDL_PushEvent(&ev);
        }
        window.pollEvents();
    };
    // Just inside the card's left edge at half its height: on the ad, but off the close control.
    click(l.card.x + 20, l.card.y + l.card.height / 2);
    EXPECT_TRUE(mediation.fullScreenAd().showing);
    // The ad must take the press for itself; the game's input may not see it.
    EXPECT_FALSE(world.input().mouseButtonDown(0)) << "the game under the ad saw the click";
    click(l.close.x + l.close.width / 2, l.close.y + l.close.height / 2);
    EXPECT_FALSE(mediation.fullScreenAd().showing);
    // The fixture's world outlives the local mediation, so the shared pointer is cleared before
    // that object is destroyed.
    ads::Mediation::setShared(nullptr);
}

TEST_F(RenderWindow, RunTakesAScreenshotAfterNFramesAndStops) {
    ASSERT_TRUE(world.loadJson("Window", kScene));
    std::filesystem::path png = testing::TempDir() + "hunter-run-shot.png";
    std::filesystem::remove(png);
    render::RunOptions o;
    o.screenshot = png;
    o.screenshotFrame = 3;
    // Frames are counted from here, so any the engine ran earlier do not matter.
    const int64_t before = world.engine().time().frameCount;
    EXPECT_EQ(window.run(world.engine(), o), 0);
    // Taking the screenshot ends the run: exactly 3 frames, though no maxFrames is set.
    EXPECT_EQ(world.engine().time().frameCount - before, 3);
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(RenderWindow, TheGameCanAskToQuit) {
    ASSERT_TRUE(world.loadJson("Window", kScene));
    // Called before run, so the request has to last until the loop looks at it.
    eng::Platform::quit();
    render::RunOptions o;
    // A limit only for the failing case; without it a lost request would keep the loop going.
    o.maxFrames = 100;
    window.run(world.engine(), o);
    EXPECT_LT(world.engine().time().frameCount, 5);
}

TEST_F(RenderWindow, EveryShippedModelShowsWhenFramed) {
    // Each model alone in front of a plain background, framed by its bounds from the front left;
    // a contact sheet of all of them is written next to the screenshot for a look by eye.
    ASSERT_TRUE(world.loadJson("Gallery", R"({"objects": [
        {"id": "sun", "name": "Sun", "rotation": [40, 150, 0], "components": [{"type": "Light"}]},
        {"id": "cam", "name": "Cam", "components": [{"type": "Camera", "clearFlags": "SolidColor",
            "backgroundColor": [1, 0, 1], "fieldOfView": 40, "nearClipPlane": 0.01}]},
        {"id": "m", "name": "Model", "components": [{"type": "MeshRenderer"}]}]})"));
    auto& lib = assets::library();
    std::string err;
    std::vector<std::string> names;
    // rfind with position 0 can match only at the start, so this is a prefix test; the terrains
    // are left out of the gallery.
    for (const std::string& n : lib.modelNames())
        if (n.rfind("Terrain_", 0) != 0) names.push_back(n);
    // Without a minimum, an empty library would pass, as the loop below would have nothing to
    // check.
    ASSERT_GE(names.size(), 26u);
    const int cols = 4, tile = 2;  // tiles are the frame at half size
    const int tw = 640 / tile, th = 360 / tile;
    // Rounds up so that a part-filled last row gets its space: 26 names give (26 + 3) / 4 = 7
    // rows.
    const int rows = static_cast<int>((names.size() + cols - 1) / cols);
    std::vector<uint8_t> sheet(static_cast<size_t>(cols * tw) * rows * th * 4, 0);
    // One object and one camera serve for all models; each turn swaps the model and moves the
    // camera.
    auto& renderer = world.get<render::MeshRenderer>("Model");
    auto& cam = world.find("Cam").transform();
    for (size_t i = 0; i < names.size(); ++i) {
        renderer.model = lib.model(names[i], err);
        ASSERT_TRUE(renderer.model) << err;
        const assets::Bounds& b = renderer.model->bounds;
        // Half the diagonal of the bounds, the radius of a sphere round the whole model, so that
        // it fits from any side.
        const float radius = glm::length(b.size()) * 0.5f;
        const eng::vec3 centre = b.center();
        // 20 degrees is half the camera's field of view of 40. With a radius of 1 the camera
        // stands 1 / tan(20) = 2.75 away, so large and small models fill about the same part of
        // the frame.
        const eng::vec3 from =
            centre + glm::normalize(eng::vec3(-0.8f, 0.45f, 1.0f)) * (radius / std::tan(glm::radians(20.0f)));
        cam.setPosition(from);
        cam.lookAt(centre);
        window.requestCapture();
        world.step();
        const render::Capture& c = window.lastCapture();
        int covered = 0;
        // Magenta is the background, so a pixel that is not close to full red and blue with no
        // green belongs to the model. The small tolerance allows for rounding.
        for (size_t p = 0; p < c.rgba.size(); p += 4)
            if (!(c.rgba[p] > 240 && c.rgba[p + 1] < 15 && c.rgba[p + 2] > 240)) ++covered;
        // A fiftieth of the frame, 4608 pixels.
        EXPECT_GT(covered, c.width * c.height / 50) << names[i] << " hardly shows";
        // Tiles fill the sheet row by row: i = 5 goes to column 1, row 1, at pixel (320, 180).
        const int ox = static_cast<int>(i % cols) * tw, oy = static_cast<int>(i / cols) * th;
        // Halves the size by taking every second pixel of every second row, without averaging.
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                for (int k = 0; k < 4; ++k)
                    sheet[(static_cast<size_t>(oy + y) * cols * tw + ox + x) * 4 + k] =
                        c.rgba[(static_cast<size_t>(y * tile) * c.width + x * tile) * 4 + k];
    }
    std::filesystem::path out = testing::TempDir() + "hunter-models.png";
    if (const char* keep = std::getenv("HUNT_RENDER_SHOT"))
        out = std::filesystem::path(keep).replace_filename("hunter-models.png");
    EXPECT_TRUE(render::Window::writePng(out, cols * tw, rows * th, sheet));
}

TEST(SoftwareRasteriser, IsToldByTheDriversName) {
    // The AMD row has LLVM in its name and is still hardware, so that word alone must not decide.
    // An empty name counts as hardware too.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(render::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST_F(RenderWindow, ASoftwareRasteriserFiltersTexturesWithoutAnisotropy) {
    // llvmpipe's anisotropic filter averages every texel under a pixel's footprint: ground seen
    // near the horizon then takes one raster thread seconds per frame.
    render::GlRenderer& gl = window.renderer();
    // glGetString needs a current GL context, which the fixture's open window provides.
    const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_EQ(gl.softwareRasteriser(), render::isSoftwareRasteriser(name)) << name;
    // Which branch runs depends on the machine. An anisotropy of 1 means the filter is off;
    // hardware may also report 1, so only the lower bound is checked there.
    if (gl.softwareRasteriser())
        EXPECT_EQ(gl.anisotropy(), 1.0f) << name;
    else
        EXPECT_GE(gl.anisotropy(), 1.0f) << name;
}

TEST_F(RenderWindow, ASceneUploadsAllItDrawsWhileItLoads) {
    // The grenade's flame is hidden at the start; a copy of the crate template is made in play.
    ASSERT_TRUE(world.loadJson("Uploads", R"({"objects": [
        {"id": "sun", "name": "Sun", "rotation": [45, -30, 0], "components": [{"type": "Light"}]},
        {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 1.5, -6], "components": [{"type": "Camera"}]},
        {"id": "ground", "name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "Sand"}]},
        {"id": "flame", "name": "Flame", "active": false, "position": [0, 1, 0],
         "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "Flame"}]},
        {"id": "crate", "name": "Crate", "active": false, "position": [2, 0.5, 0],
         "components": [{"type": "MeshRenderer", "model": "Crate"}]},
        {"id": "deer", "name": "Deer", "position": [-2, 0, 2], "rotation": [0, 180, 0],
         "components": [{"type": "MeshRenderer", "model": "Deer"}]}]})"));
    render::GlRenderer& gl = window.renderer();
    world.step();  // the scene's first frame uploads all it holds
    // A running count, so any upload after this point shows as a difference.
    const uint64_t loaded = gl.uploads();
    ASSERT_GT(loaded, 0u);

    // The hidden flame shown, copies of the crate and the deer placed: nothing new to upload.
    world.find("Flame").setActive(true);
    eng::GameObject* crate =
        world.engine().instantiate(world.find("Crate"), {1, 0.5f, 1}, eng::quat(1, 0, 0, 0));
    ASSERT_TRUE(crate);
    // The template is inactive, so its copy is switched on by hand.
    crate->setActive(true);
    world.engine().instantiate(world.find("Deer"), {-1, 0, 3}, eng::quat(1, 0, 0, 0));
    world.step(3);
    EXPECT_EQ(gl.uploads(), loaded) << "meshes or textures were first uploaded in play";
    // Guards the check above, which would also hold if the new objects were never drawn.
    EXPECT_GT(window.lastFrameStats().drawCalls, 3);

    // What the scene holds stays on the GPU however long it is out of sight.
    world.find("Flame").setActive(false);
    // At 60 steps a second this is over 11 s out of sight, time enough for a cache that drops
    // unused entries to show itself.
    world.step(700);
    world.find("Flame").setActive(true);
    world.step();
    EXPECT_EQ(gl.uploads(), loaded) << "the flame was dropped while hidden and uploaded again";
}

TEST_F(RenderWindow, ParticlesDrawAsSoftBillboardsThatAddOrCover) {
    // A glowing puff (additive) on the left, a dark smoke puff (covering) on the right, over a
    // grey background; the camera looks along +Z, so each shows 75 pixels off the centre.
    ASSERT_TRUE(world.loadJson("Particles", R"({"objects": [
        {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [
          {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.3, 0.3, 0.3, 1]}]},
        {"id": "glow", "name": "Glow", "position": [-1.2, 0, 5], "components": [{"type": "ParticleEmitter",
          "burst": 6, "speedMin": 0, "speedMax": 0, "radius": 0.2, "lifetimeMin": 10, "lifetimeMax": 10,
          "startSize": 1.2, "endSize": 1.2, "startColor": [1, 0.6, 0.2, 0.2], "endColor": [1, 0.6, 0.2, 0.2],
          "additive": true}]},
        {"id": "smoke", "name": "Smoke", "position": [1.2, 0, 5], "components": [{"type": "ParticleEmitter",
          "burst": 20, "speedMin": 0, "speedMax": 0, "radius": 0.2, "lifetimeMin": 10, "lifetimeMax": 10,
          "startSize": 1.2, "endSize": 1.2, "startColor": [0.05, 0.05, 0.05, 0.8], "endColor": [0.05, 0.05, 0.05, 0.8]}]}
    ]})"));
    // Without the variable the path is empty. It is tested first because getenv then returns null,
    // which must not be made into a string.
    window.requestCapture(std::getenv("HUNT_RENDER_SHOT") ? std::getenv("HUNT_RENDER_SHOT") : "");
    world.step();
    const render::Capture shot = window.lastCapture();
    // Background read from the same picture, above both puffs, so the checks compare like with
    // like whatever the renderer does to the colour 0.3.
    const Rgb bg = mean(shot, 300, 10, 40, 10);
    const Rgb glow = at(shot, shot.width / 2 - 75, shot.height / 2);
    const Rgb smoke = at(shot, shot.width / 2 + 75, shot.height / 2);
    EXPECT_GT(glow.r, bg.r + 60) << "additive particles brighten what is behind them";
    EXPECT_GT(glow.r, glow.b + 60) << "in their own colour";
    EXPECT_LT(smoke.r + smoke.g + smoke.b, bg.r + bg.g + bg.b - 120) << "covering particles darken";
    // Round, soft puffs: the corners of their squares stay background, the rim is in between.
    EXPECT_LT(distance(at(shot, shot.width / 2 + 75 + 40, shot.height / 2 - 40), bg), 6);
    // A puff 1.2 across is about 75 pixels wide at this distance, so 36 from the centre is close
    // to its edge. The colour there must differ from the background and yet be well short of the
    // puff's middle, which a hard-edged disc would not give.
    const int rim = distance(at(shot, shot.width / 2 + 75 + 36, shot.height / 2), bg);
    EXPECT_GT(rim, 4);
    EXPECT_LT(rim, distance(smoke, bg) - 30);
    EXPECT_GE(window.lastFrameStats().drawCalls, 2) << "one instanced draw per emitter";
    EXPECT_FALSE(world.log().anyContaining("error"));
}

TEST_F(RenderWindow, ThePresetsShadowAtMediumAndHighNotAtLowAndApplyAtOnce) {
    // A crate on flat sand with the sun high behind it and to the left: its shadow falls on the
    // ground in front of it, to the right. The camera looks down at the spot.
    ASSERT_TRUE(world.loadJson("Shadows", R"({"environment": {"timeOfDay": "day"}, "objects": [
        {"id": "sun", "name": "Sun", "rotation": [50, 150, 0], "components": [{"type": "Light"}]},
        {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 4, -6], "rotation": [30, 0, 0],
         "components": [{"type": "Camera"}]},
        {"id": "ground", "name": "Ground", "scale": [4, 1, 4], "components": [
          {"type": "MeshRenderer", "mesh": "plane", "material": "Sand"}]},
        {"id": "box", "name": "Box", "position": [0, 0.75, 0], "scale": [1.5, 1.5, 1.5], "components": [
          {"type": "MeshRenderer", "mesh": "cube", "material": "Crate_Wood"}]}]})"));
    // Changes the setting, then draws one frame, so the renderer must pick the new level up within
    // that step. The level is added to the kept file's name to stop the three pictures overwriting
    // each other.
    auto shot = [&](int quality) {
        world.settings().setInt(render::kGraphicsQualityKey, quality);
        window.requestCapture(std::getenv("HUNT_RENDER_SHOT") ? std::string(std::getenv("HUNT_RENDER_SHOT")) +
                                                                    std::to_string(quality) + ".png"
                                                              : "");
        world.step();
        EXPECT_EQ(window.renderer().quality().level, quality) << "applied in the same frame";
        return window.lastCapture();
    };
    // Where the shadow falls (toward the camera and to the right of the crate) and open ground
    // beside it, both on the sand.
    auto shadeRatio = [](const render::Capture& c) {
        // Both blocks lie on the same rows of the same sand. Their ratio cancels the overall
        // brightness, which may differ between presets: 1 means no shadow, lower means darker. The
        // max avoids dividing by zero on a black frame.
        const Rgb shade = mean(c, 335, 232, 20, 10), open = mean(c, 120, 232, 20, 10);
        return static_cast<double>(shade.r + shade.g + shade.b) / std::max(1, open.r + open.g + open.b);
    };
    const render::Capture medium = shot(1);
    // Read before the next shot, whose frame replaces these figures.
    const int mediumShadowDraws = window.renderer().frameStats().shadowDrawCalls;
    const render::Capture low = shot(0);
    EXPECT_EQ(window.renderer().frameStats().shadowDrawCalls, 0);
    // Taken after low, so shadows must also come back once they have been off.
    const render::Capture high = shot(2);
    EXPECT_LT(shadeRatio(medium), 0.7) << "the crate's shadow is missing";
    EXPECT_LT(shadeRatio(high), 0.7);
    EXPECT_GT(shadeRatio(low), 0.85) << "low has no shadows";
    EXPECT_GT(mediumShadowDraws, 0);
    EXPECT_FALSE(world.log().anyContaining("error"));
}

}  // namespace
