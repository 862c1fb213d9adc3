// Render components in scenes: shared materials, camera order and matrices, culling, lights,
// environment, rain and the overlay list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/assets/AssetLibrary.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderWorld.h"
#include "support/TestWorld.h"

namespace {

using render::Camera;
using render::MeshRenderer;

// Loads small JSON scenes into a TestWorld and checks what the render components make of them: the
// draw items a camera collects, the camera and light that are picked, the overlays painted and the
// lines logged. A test loads its objects, fetches them by name or path, changes them and then asks
// render::world() or Camera again. Those two are reached globally and not through the fixture, so
// they reflect whichever scene was loaded last. Results are compared as plain draw items or as
// commands kept by a RecordingPainter. Component types have to be registered before a scene that
// names them is loaded.
class RenderScene : public ::testing::Test {
protected:
    // Runs before each test, so registerTypes has to bear being called again within one process.
    void SetUp() override { render::registerTypes(); }
    // Both arguments are pasted into the scene text as they are, so objects must be a complete
    // JSON array and environment a complete JSON object. The result is false when the scene is
    // refused, which some tests expect.
    bool load(const std::string& objects, const std::string& environment = "{}") {
        return world.loadJson("RenderTest",
                              R"({"environment":)" + environment + R"(,"objects":)" + objects + "}");
    }
    test::TestWorld world;
};

TEST_F(RenderScene, OneMaterialNameIsOneInstanceAndItsTextureShowsOnEveryRenderer) {
    ASSERT_TRUE(load(R"([
        {"id":"shop","name":"ShopGun","components":[{"type":"MeshRenderer","model":"AssaultRifle"}]},
        {"id":"held","name":"HeldGun","components":[{"type":"MeshRenderer","model":"AssaultRifle"}]},
        {"id":"box","name":"Box","components":[{"type":"MeshRenderer","mesh":"cube","material":"Gun_AssaultRifle"}]},
        {"id":"other","name":"Other","components":[{"type":"MeshRenderer","model":"Pistol"}]},
        {"id":"cam","name":"Cam","tag":"MainCamera","components":[{"type":"Camera"}]}])"));
    world.step();
    auto& shop = world.get<MeshRenderer>("ShopGun");
    auto& held = world.get<MeshRenderer>("HeldGun");
    auto& box = world.get<MeshRenderer>("Box");
    ASSERT_TRUE(shop.sharedMaterial());
    // These compare identity, not equal contents. The two guns get the material through their
    // model and the box asks for it by name, yet the three hold one instance.
    EXPECT_EQ(shop.sharedMaterial(), held.sharedMaterial());
    EXPECT_EQ(shop.sharedMaterial(), box.sharedMaterial());
    EXPECT_NE(shop.sharedMaterial(), world.get<MeshRenderer>("Other").sharedMaterial());

    std::string err;
    auto skin = assets::library().texture("GunSkin_AssaultRifle_2", err);
    ASSERT_TRUE(skin) << err;
    // The version is read through one gun and compared through the other after the change, so a
    // private copy in either of them would fail the check.
    const uint64_t before = shop.sharedMaterial()->version();
    shop.sharedMaterial()->setTexture("_MainTex", skin);
    EXPECT_GT(held.sharedMaterial()->version(), before);

    // No aspect ratio is passed, so nothing is culled and objects without a position still turn up
    // in the list.
    auto items = render::world().collect(*Camera::main());
    size_t skinned = 0, metal = 0;
    for (const auto& d : items) {
        const std::string owner = d.renderer->gameObject().name();
        // A rifle is drawn as several items with different materials, so items are sorted by
        // material name and not by object. Those with the shared material must show the skin, and
        // the rest of the gun must not.
        if (d.material && d.material->name() == "Gun_AssaultRifle") {
            EXPECT_EQ(d.texture, skin) << owner;
            ++skinned;
        } else if (owner != "Other") {
            EXPECT_NE(d.texture, skin) << owner << ": the metal parts keep their own material";
            ++metal;
        }
    }
    // The lower bounds keep the loop above from passing without having checked anything, as it
    // would if no item matched.
    EXPECT_GE(skinned, 3u);  // both guns and the box
    EXPECT_GT(metal, 0u);
    // The pistol shares none of it.
    for (const auto& d : items) {
        if (d.renderer->gameObject().name() == "Other") {
            EXPECT_NE(d.texture, skin);
        }
    }
    // A new scene in the same run still shows the skin: the material outlives the scene.
    ASSERT_TRUE(
        load(R"([{"id":"g","name":"Gun","components":[{"type":"MeshRenderer","model":"AssaultRifle"}]}])"));
    // The second load replaced the objects, and this new renderer was not given the skin, so it
    // can come only from the material kept by name.
    EXPECT_EQ(world.get<MeshRenderer>("Gun").sharedMaterial()->mainTexture(), skin);
}

TEST_F(RenderScene, UnknownAssetNamesRefuseTheSceneWithOneLine) {
    struct Case {
        const char* component;
        const char* mentions;
    } cases[] = {{R"({"type":"MeshRenderer","model":"Unicorn"})", "unknown model \"Unicorn\""},
                 {R"({"type":"MeshRenderer","mesh":"teapot"})", "unknown mesh \"teapot\""},
                 {R"({"type":"MeshRenderer","material":"Chrome"})", "unknown material \"Chrome\""},
                 {R"({"type":"ScreenTint","sprite":"nope"})", "unknown sprite \"nope\""},
                 {R"({"type":"Camera","clearFlags":"Sky"})", "Sky"}};
    for (const Case& c : cases) {
        // Clearing first makes the count below belong to this case alone.
        world.log().clear();
        EXPECT_FALSE(load(std::string(R"([{"id":"a","name":"A","components":[)") + c.component + "]}]"));
        auto lines = world.log().lines();
        // Exactly one line is expected: a bad name must not set off further errors while the scene
        // is being abandoned.
        ASSERT_EQ(lines.size(), 1u) << c.component;
        EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.mentions), std::string::npos) << lines[0].text;
        // The refused scene must leave no half-built object behind.
        EXPECT_EQ(world.engine().findByPath("A"), nullptr);
    }
}

TEST_F(RenderScene, CamerasDrawInDepthOrderAndMainIsTheTaggedOne) {
    ASSERT_TRUE(load(R"([
        {"id":"w","name":"WeaponCam","components":[{"type":"Camera","depth":1,"clearFlags":"Depth","fieldOfView":32}]},
        {"id":"m","name":"MainCam","tag":"MainCamera","components":[{"type":"Camera","depth":-1,"fieldOfView":65}]},
        {"id":"a","name":"TieA","components":[{"type":"Camera","depth":0}]},
        {"id":"b","name":"TieB","components":[{"type":"Camera","depth":0}]},
        {"id":"off","name":"Off","components":[{"type":"Camera","depth":-5,"enabled":false}]},
        {"id":"hid","name":"Hidden","active":false,"tag":"MainCamera","components":[{"type":"Camera","depth":-9}]}])"));
    world.step();
    auto names = [] {
        std::vector<std::string> out;
        for (Camera* c : Camera::allCameras()) out.push_back(c->gameObject().name());
        return out;
    };
    // Depths run -1, 0, 0, 1, and the two cameras with equal depth keep their order in the scene.
    // Off and Hidden have the lowest depths but are missing, because one is disabled and the
    // other's object is inactive.
    EXPECT_EQ(names(), (std::vector<std::string>{"MainCam", "TieA", "TieB", "WeaponCam"}));
    ASSERT_TRUE(Camera::main());
    // Hidden carries the MainCamera tag too, but an inactive object does not count.
    EXPECT_EQ(Camera::main()->gameObject().name(), "MainCam");
    EXPECT_EQ(world.get<Camera>("WeaponCam").clearFlags, render::CameraClearFlags::Depth);

    // Switching cameras as the cutscenes do: raising the weapon camera below the main one, hiding
    // the main one, showing the hidden one.
    world.get<Camera>("WeaponCam").depth = -2;
    world.find("MainCam").setActive(false);
    world.find("Hidden").setActive(true);
    world.get<Camera>("Off").setEnabled(true);
    world.step();
    // The order follows the depths as they are now: -9, -5, -2, 0, 0. Sorting once at load time
    // would leave the weapon camera last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Hidden", "Off", "WeaponCam", "TieA", "TieB"}));
    EXPECT_EQ(Camera::main()->gameObject().name(), "Hidden");
    world.find("Hidden").setActive(false);
    // Four cameras still draw, but no active one has the tag, so the answer is null and not some
    // other camera. Callers have to expect that.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderScene, CameraMatricesLookAlongPlusZWithXRightAndYUp) {
    ASSERT_TRUE(load(
        R"([{"id":"c","name":"Cam","position":[0,2,0],"components":[{"type":"Camera","fieldOfView":60}]}])"));
    Camera& cam = world.get<Camera>("Cam");
    const eng::vec2 screen(1280, 720);
    // The point lies on the view axis 10 units ahead, so it lands in the middle of the 1280 by 720
    // screen. The z of the result is the distance along the view in world units, not a depth
    // between 0 and 1.
    eng::vec3 ahead = cam.worldToScreenPoint({0, 2, 10}, screen);
    EXPECT_NEAR(ahead.x, 640, 0.01f);
    EXPECT_NEAR(ahead.y, 360, 0.01f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    EXPECT_GT(cam.worldToScreenPoint({3, 2, 10}, screen).x, 640);  // +X is on the right
    EXPECT_LT(cam.worldToScreenPoint({0, 5, 10}, screen).y, 360);  // +Y is up (pixels grow down)
    // A point behind the camera still gets screen coordinates, so the negative z is what tells a
    // caller to ignore them.
    EXPECT_LT(cam.worldToScreenPoint({0, 2, -10}, screen).z, 0);   // behind
    // The top edge of the view is half the field of view above the axis.
    eng::vec3 top = cam.worldToScreenPoint({0, 2 + 10 * std::tan(glm::radians(30.0f)), 10}, screen);
    // At 10 units ahead the edge is 10 * tan(30) = 5.77 above the axis, which maps to pixel row 0.
    // This fixes fieldOfView as the full vertical angle.
    EXPECT_NEAR(top.y, 0, 0.05f);
    // Turned 90 degrees about Y, the camera looks along +X.
    cam.transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(cam.worldToScreenPoint({10, 2, 0}, screen).x, 640, 0.01f);
    eng::vec3 o, d;
    // This is the way back from pixel to world. The ray starts on the near plane and not at the
    // eye, and as the camera stands at x = 0, o.x equals the near distance.
    cam.screenPointToRay({640, 360}, screen, o, d);
    EXPECT_NEAR(d.x, 1, 1e-4f);
    EXPECT_NEAR(o.x, cam.nearClipPlane, 1e-3f);
    // A degenerate field of view still gives a usable matrix.
    cam.fieldOfView = 0;
    // An angle of 0 has a tangent of 0, and dividing by it would put infinities into the matrix.
    glm::mat4 p = cam.projectionMatrix(16.0f / 9);
    EXPECT_TRUE(std::isfinite(p[0][0]) && std::isfinite(p[1][1]));
}

TEST_F(RenderScene, CullingMaskLayersLooseParsAndTints) {
    // Layer 8 is bit 256. The mask -257 has every bit set but that one, so Main sees everything
    // except the gun, and Weapon with mask 256 sees nothing else.
    ASSERT_TRUE(load(R"([
        {"id":"w","name":"Gun","layer":8,"components":[{"type":"MeshRenderer","model":"Pistol"}]},
        {"id":"d","name":"Deer","components":[{"type":"MeshRenderer","model":"Deer","color":[1,0.5,0.5,1]}]},
        {"id":"p","name":"Plank","position":[4,0,0],"components":[{"type":"MeshRenderer","model":"Barrier","part":"Part4"}]},
        {"id":"m","name":"Main","components":[{"type":"Camera","cullingMask":-257}]},
        {"id":"g","name":"Weapon","components":[{"type":"Camera","cullingMask":256,"depth":1}]}])"));
    auto count = [](const std::vector<render::DrawItem>& items, const std::string& name) {
        return std::count_if(items.begin(), items.end(), [&](const render::DrawItem& d) {
            return d.renderer->gameObject().name() == name;
        });
    };
    auto main = render::world().collect(world.get<Camera>("Main"));
    auto weapon = render::world().collect(world.get<Camera>("Weapon"));
    EXPECT_EQ(count(main, "Gun"), 0);
    EXPECT_GT(count(weapon, "Gun"), 0);
    EXPECT_EQ(count(weapon, "Deer"), 0);
    std::string err;
    // An untouched model gives one draw item for each of its parts.
    EXPECT_EQ(static_cast<size_t>(count(main, "Deer")), assets::library().model("Deer", err)->parts.size());
    // The renderer's tint multiplies into every part's own colour.
    world.get<MeshRenderer>("Deer").color = {1, 1, 1, 1};
    // The items in main were collected before the tint was reset and keep the old colours, so the
    // two lists can be compared afterwards.
    auto untinted = render::world().collect(world.get<Camera>("Main"));
    ASSERT_EQ(untinted.size(), main.size());
    // Matching by index relies on both collections giving the same items in the same order, as
    // nothing but a colour changed between them.
    for (size_t i = 0; i < main.size(); ++i) {
        if (main[i].renderer->gameObject().name() != "Deer") continue;
        EXPECT_FLOAT_EQ(main[i].color.r, untinted[i].color.r);
        // The tint was (1, 0.5, 0.5), so red stays as it was and green is halved.
        EXPECT_FLOAT_EQ(main[i].color.g, untinted[i].color.g * 0.5f);
    }
    // One plank, centred on its own object.
    ASSERT_EQ(count(main, "Plank"), 1);
    auto plank = std::find_if(main.begin(), main.end(),
                              [](auto& d) { return d.renderer->gameObject().name() == "Plank"; });
    // Column 3 of the matrix is the translation. It equals the object's own position, so a part
    // used alone does not keep an offset from its place in the whole model.
    EXPECT_EQ(eng::vec3(plank->world[3]), eng::vec3(4, 0, 0));
    // The bounds must follow the single part too, or culling would test the wrong volume.
    assets::Bounds b = world.get<MeshRenderer>("Plank").worldBounds();
    EXPECT_NEAR(b.center().x, 4, 0.01f);
    // A renderer switched off or on a hidden object draws nothing.
    world.get<MeshRenderer>("Deer").setEnabled(false);
    world.find("Plank").setActive(false);
    // Collected again without a step in between, so both kinds of switching off count at once.
    main = render::world().collect(world.get<Camera>("Main"));
    EXPECT_EQ(count(main, "Deer"), 0);
    EXPECT_EQ(count(main, "Plank"), 0);
}

TEST_F(RenderScene, LightAndEnvironmentComeFromTheScene) {
    ASSERT_TRUE(load(
        R"([
        {"id":"p","name":"Point","components":[{"type":"Light","lightType":"Point"}]},
        {"id":"s","name":"Sun","rotation":[50,30,0],"components":[{"type":"Light","intensity":1.2,"color":"#fff0d0"}]}])",
        R"({"ambient":[0.2,0.3,0.4],"sky":{"top":"#102030"},"fog":{"start":10,"end":50},"navigation":{"agents":1}})"));
    // The point light comes first in the scene, yet the light that gives no lightType is picked,
    // so scene order does not decide this.
    render::Light* sun = render::world().mainLight();
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->gameObject().name(), "Sun");
    EXPECT_FLOAT_EQ(sun->intensity, 1.2f);
    EXPECT_NEAR(glm::length(sun->direction()), 1.0f, 1e-5f);
    EXPECT_LT(sun->direction().y, 0) << "pitched 50 degrees down";
    const render::Environment& env = render::world().environment();
    EXPECT_EQ(env.ambient, (eng::Color{0.2f, 0.3f, 0.4f, 1}));
    // Colours in hex are divided by 255: 0x10 is 16, which gives 0.063.
    EXPECT_NEAR(env.skyTop.r, 0x10 / 255.0f, 1e-6f);
    // The sky object names only its top colour, and the horizon keeps its default.
    EXPECT_EQ(env.skyHorizon, render::Environment{}.skyHorizon);
    // Fog was given as an object with a start and an end, and that alone switches it on.
    EXPECT_TRUE(env.fog);
    EXPECT_FLOAT_EQ(env.fogEnd, 50);

    std::string err;
    // One bad value does not stop the reading: the ambient colour falls back to its default and is
    // named in the error, while the fog entry after it is still applied.
    render::Environment bad =
        render::readEnvironment(eng::Json::parse(R"({"ambient":"grey","fog":false})"), err);
    EXPECT_NE(err.find("'ambient'"), std::string::npos) << err;
    EXPECT_EQ(bad.ambient, render::Environment{}.ambient);
    EXPECT_FALSE(bad.fog);
}

TEST_F(RenderScene, RainFallsOverTheWholeScreenWhileEnabled) {
    ASSERT_TRUE(load(R"([{"id":"c","name":"Cam","components":[{"type":"Camera"},
        {"type":"RainEffect","enabled":false,"dropCount":50}]}])"));
    auto& rain = world.get<render::RainEffect>("Cam");
    const eng::vec2 screen(800, 600);
    // Streaks are worked out from the screen size and the time passed in, so they can be asked for
    // while the effect is disabled.
    auto first = rain.streaks(screen, 1.0);
    auto later = rain.streaks(screen, 1.1);
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(rain.streaks(screen, 1.0)[7].from, first[7].from) << "the same time gives the same picture";
    // Each starts at the opposite edge, so the first streak replaces both.
    float left = screen.x, right = 0;
    int fell = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_GE(first[i].from.x, 0);
        EXPECT_LT(first[i].from.x, screen.x);
        EXPECT_GT(first[i].to.y, first[i].from.y) << "streaks fall downwards";
        // A streak may stick out over the top or bottom edge, so the checks ask only that its
        // lower end is not above the screen and its upper end not below it.
        EXPECT_GE(first[i].to.y, 0);
        EXPECT_LE(first[i].from.y, screen.y);
        left = std::min(left, first[i].from.x);
        right = std::max(right, first[i].from.x);
        // A drop that leaves the bottom starts again at the top and appears to rise, so falls are
        // counted and not demanded of each drop.
        if (later[i].from.y > first[i].from.y) ++fell;
    }
    EXPECT_GT(fell, 40) << "most drops moved down in 0.1 s (a few wrapped to the top)";
    // The leftmost streak must start left of x = 160 and the rightmost right of x = 640, so drops
    // bunched in the middle would fail.
    EXPECT_LT(left, screen.x * 0.2f);
    EXPECT_GT(right, screen.x * 0.8f);

    render::RecordingPainter painter(screen);
    render::world().drawOverlays(painter, render::OverlayLayer::UnderUI);
    EXPECT_TRUE(painter.commands.empty()) << "disabled rain draws nothing";
    rain.setEnabled(true);  // what RandomRain does
    render::world().drawOverlays(painter, render::OverlayLayer::UnderUI);
    // The same painter is used twice, and since the disabled pass added nothing, these 50 lines,
    // one for each drop, come from the second call.
    EXPECT_EQ(painter.commands.size(), 50u);
    EXPECT_EQ(painter.commands[0].kind, render::RecordingPainter::Kind::Line);
}

TEST_F(RenderScene, OverlaysDrawByLayerAndOrder) {
    ASSERT_TRUE(load(R"([
        {"id":"b","name":"Blood","active":false,"components":[{"type":"ScreenTint","sprite":"blood_overlay","order":5}]},
        {"id":"t","name":"Tint","components":[{"type":"ScreenTint","color":[0,0,0,0.5],"overUI":true,"order":1}]}])"));
    std::vector<std::string> drawn;
    auto& w = render::world();
    // The returned number is the handle needed to remove this overlay later. The callback notes
    // its name as well as painting, so call order and painted commands can be checked apart.
    int fader = w.addOverlay("fader", render::OverlayLayer::OverUI, 10, [&](render::Painter& p) {
        drawn.push_back("fader");
        p.fillRect(p.screen(), {0, 0, 0, 1});
    });
    // Added after the fader but with a lower order, so order and not time of adding has to decide.
    w.addOverlay("ad", render::OverlayLayer::OverUI, 0, [&](render::Painter&) { drawn.push_back("ad"); });
    w.addOverlay("under", render::OverlayLayer::UnderUI, 0,
                 [&](render::Painter&) { drawn.push_back("under"); });

    render::RecordingPainter over({640, 480});
    w.drawOverlays(over, render::OverlayLayer::OverUI);
    EXPECT_EQ(drawn, (std::vector<std::string>{"ad", "fader"}));
    // The ad's callback paints nothing, so the two commands are the scene's tint and then the
    // fader's rectangle. Overlays from components and from callbacks share one order.
    ASSERT_EQ(over.commands.size(), 2u);
    EXPECT_EQ(over.commands[0].color.a, 0.5f)
        << "the tint (order 1) lies between the ad (0) and the fader (10)";
    EXPECT_EQ(over.commands[1].rect, (render::Rect{0, 0, 640, 480}));

    drawn.clear();
    render::RecordingPainter under({640, 480});
    // The object was inactive from loading until now, and it must draw without a step in between.
    world.find("Blood").setActive(true);  // the first-person controller's blood screen
    w.drawOverlays(under, render::OverlayLayer::UnderUI);
    EXPECT_EQ(drawn, (std::vector<std::string>{"under"}));
    // The under callback paints nothing, so the one command is the blood image. The tint is
    // missing because it was loaded with overUI.
    ASSERT_EQ(under.commands.size(), 1u);
    EXPECT_EQ(under.commands[0].kind, render::RecordingPainter::Kind::Image);
    EXPECT_EQ(under.commands[0].texture->name, "blood_overlay");

    EXPECT_TRUE(w.removeOverlay(fader));
    // The handle is spent after the first removal, and using it again is refused without harm.
    EXPECT_FALSE(w.removeOverlay(fader));
    // Only overlays added through addOverlay are listed; the two ScreenTint components do not
    // appear.
    EXPECT_EQ(w.overlayNames(), (std::vector<std::string>{"ad", "under"}));
}

// The field of view is vertical: at 10 units ahead the view reaches 10 * tan(30) = 5.77 up and
// down. At 16:9 it reaches 5.77 * 1.78 = 10.26 to each side, so the cube at -6.5 is in and the one
// at -40 is out. At an aspect of 0.5 it reaches 2.89, and the cube at -6.5 is lost. The ground's
// centre is behind the camera, so a test of positions instead of bounds would drop it.
TEST_F(RenderScene, ACameraDrawsOnlyWhatIsInItsView) {
    // The camera at the origin looks along +Z with a 60 degree field of view.
    ASSERT_TRUE(load(R"([
        {"id":"cam","name":"Cam","tag":"MainCamera","components":[{"type":"Camera","fieldOfView":60,"farClipPlane":500}]},
        {"id":"a","name":"Ahead","position":[0,0,10],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"b","name":"Behind","position":[0,0,-10],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"l","name":"FarLeft","position":[-40,0,10],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"e","name":"LeftInView","position":[-6.5,0,10],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"f","name":"PastFar","position":[0,0,600],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"big","name":"Ground","position":[0,-1,-50],"scale":[30,1,30],"components":[{"type":"MeshRenderer","mesh":"plane"}]}])"));
    world.step();
    auto names = [](const std::vector<render::DrawItem>& items) {
        std::vector<std::string> out;
        for (const auto& d : items) out.push_back(d.renderer->gameObject().name());
        // Sorted so that the comparison does not depend on the order in which items are collected.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Without an aspect ratio nothing is left out (headless readers see the whole scene).
    EXPECT_EQ(names(render::world().collect(*Camera::main())).size(), 6u);
    // In a 16:9 view: the cube ahead, the one off to the left but inside the wide view, and the
    // ground reaching from behind into view; not what lies behind, far to the side or past the
    // far plane.
    EXPECT_EQ(names(render::world().collect(*Camera::main(), 16.0f / 9.0f)),
              (std::vector<std::string>{"Ahead", "Ground", "LeftInView"}));
    // A narrow view loses the cube on the left.
    EXPECT_EQ(names(render::world().collect(*Camera::main(), 0.5f)),
              (std::vector<std::string>{"Ahead", "Ground"}));
}

TEST_F(RenderScene, ARendererWithABrokenTransformIsLeftOutWithOneLineNamingIt) {
    ASSERT_TRUE(load(R"([
        {"id":"cam","name":"Cam","tag":"MainCamera","components":[{"type":"Camera"}]},
        {"id":"ok","name":"Fine","position":[0,0,5],"components":[{"type":"MeshRenderer","model":"Deer"}]},
        {"id":"n","name":"Herd","children":[
          {"id":"nan","name":"NotANumber","position":[0,0,5],"components":[{"type":"MeshRenderer","model":"Deer"}]}]},
        {"id":"far","name":"FlungAway","position":[0,0,5],"components":[{"type":"MeshRenderer","mesh":"cube"}]},
        {"id":"huge","name":"Blown","position":[0,0,5],"components":[{"type":"MeshRenderer","mesh":"sphere"}]},
        {"id":"flat","name":"Flat","position":[0,0,5],"scale":[0,0,0],"components":[{"type":"MeshRenderer","mesh":"cube"}]}])"));
    world.step();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The transforms are broken after loading, as a fault at run time would do it. This object has
    // a parent, so the log has to give its whole path and not just its name.
    world.find("Herd/NotANumber").transform().setLocalPosition({nan, 0, 5});
    // 3.0e7 units is 30,000 km, far past the limit of 100 km, although the number is finite.
    world.find("FlungAway").transform().setLocalPosition({0, 3.0e7f, 5});
    // The position stays 5 units from the camera; it is the size that carries the mesh past the
    // limit, so the check has to use the extent and not the origin.
    world.find("Blown").transform().setLocalScale({1.0e6f, 1.0e6f, 1.0e6f});
    const struct {
        const char* path;
        const char* line;
    } broken[] = {
        {"Herd/NotANumber", "render: \"Herd/NotANumber\" is not drawn: its world transform is not finite"},
        {"FlungAway", "render: \"FlungAway\" is not drawn: it reaches past 100 km from the origin"},
        {"Blown", "render: \"Blown\" is not drawn: it reaches past 100 km from the origin"},
    };
    // Several frames are collected so that a line logged on each of them would show up in the
    // counts below.
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::string> drawn;
        for (const auto& d : render::world().collect(*Camera::main(), 1.5f)) {
            drawn.push_back(d.renderer->gameObject().name());
            // Column by column, each number of the matrix must be finite, so that no bad value
            // reaches the drawing code.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) ASSERT_TRUE(std::isfinite(d.world[c][r]));
        }
        // Without this, an empty list would pass the name check below.
        EXPECT_FALSE(drawn.empty());
        // Flat is allowed here but not required, since a zero scale is finite and may be drawn or
        // culled.
        for (const std::string& n : drawn) EXPECT_TRUE(n == "Fine" || n == "Flat") << n << " was drawn";
    }
    // One line each, however many frames ask.
    for (const auto& b : broken) EXPECT_EQ(world.log().count(b.line), 1) << b.path;
    EXPECT_FALSE(world.log().anyContaining("\"Flat\"")) << "a flattened object is no error";

    // Mended, it is drawn again.
    world.find("FlungAway").transform().setLocalPosition({0, 0, 5});
    bool back = false;
    for (const auto& d : render::world().collect(*Camera::main(), 1.5f))
        back = back || d.renderer->gameObject().name() == "FlungAway";
    // Being left out is decided anew on each collect and is not a lasting mark on the renderer.
    EXPECT_TRUE(back);

    // A pose that turns a part by a non-finite angle is caught the same way.
    auto& deer = world.get<MeshRenderer>("Fine");
    auto hinges = std::make_shared<assets::PoseHinges>();
    // One hinge with default settings, and each part is tied to it by index 0, so a single bad
    // angle reaches the whole deer. The list of parts has to be as long as the model's.
    hinges->hinges.push_back({});
    hinges->hingeOfPart.assign(deer.model->parts.size(), 0);
    deer.setPoseHinges(hinges);
    // The infinite value goes into the slot of hinge 0, while the object's own transform stays
    // valid, so a check of the transform alone would not notice it.
    deer.beginPose(glm::mat4(1.0f))[0] = std::numeric_limits<float>::infinity();
    // Compared by renderer, so not even one part of the deer may slip through.
    for (const auto& d : render::world().collect(*Camera::main(), 1.5f))
        EXPECT_NE(d.renderer, &deer) << "a part of the posed deer was drawn";
    // The deer was drawn without complaint in the earlier frames, so this one line comes from the
    // pose.
    EXPECT_EQ(world.log().count("render: \"Fine\" is not drawn: its world transform is not finite"), 1);
}

}  // namespace
