// SDL events into the engine's input, without a display: events are made by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "platform/render/InputMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

// Only the scancode is filled in and the key symbol stays zero, so mapping has to go by the key's
// position on the keyboard.
SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    return e;
}
// The default point (10, 20) is what the first test expects back from mousePosition().
SDL_Event mouse(Uint8 button, bool down, int x = 10, int y = 20) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// dx and dy are the relative motion that turns the view; x and y are the pointer's place in the
// window. The two are separate because which one counts depends on whether the mouse is captured.
SDL_Event motion(int dx, int dy, int x = 100, int y = 100) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

class RenderInput : public ::testing::Test {
protected:
    void SetUp() override { ui::registerTypes(); }
    // One frame: the events of a poll, then the engine's frame in which the game reads them.
    void frame(std::initializer_list<SDL_Event> events, bool captured = false) {
        // Events are handled between beginPoll and endPoll, and the step comes last so that the
        // game reads the finished state. handle() returns false for a request to quit, so every
        // event passed through here is expected to return true.
        mapper.beginPoll(world.engine());
        for (const SDL_Event& e : events) EXPECT_TRUE(mapper.handle(e, world.engine(), captured));
        mapper.endPoll(world.engine());
        world.step();
    }
    eng::Input& in() { return world.input(); }
    test::TestWorld world;
    render::InputMapper mapper;
};

TEST_F(RenderInput, MouseButtonsAndKeysDriveTheVirtualButtons) {
    frame({mouse(SDL_BUTTON_LEFT, true), key(SDL_SCANCODE_G, true), key(SDL_SCANCODE_SPACE, true)});
    EXPECT_TRUE(in().getButtonDown("Fire1"));
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_TRUE(in().getButtonDown("ThrowGrenade"));
    EXPECT_TRUE(in().getButtonDown("Jump"));
    EXPECT_TRUE(in().getKeyDown(eng::Key::G));
    EXPECT_TRUE(in().mouseButtonDown(0));
    EXPECT_EQ(in().mousePosition(), eng::vec2(10, 20));
    // No new event for the left button: Fire1 stays held, but its "down" edge lasted just the one
    // frame.
    frame({mouse(SDL_BUTTON_RIGHT, true)});
    EXPECT_FALSE(in().getButtonDown("Fire1"));
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_TRUE(in().getButtonDown("Aim"));
    frame({mouse(SDL_BUTTON_LEFT, false), mouse(SDL_BUTTON_RIGHT, false), key(SDL_SCANCODE_G, false)});
    EXPECT_TRUE(in().getButtonUp("Fire1"));
    EXPECT_FALSE(in().getButton("Aim"));
    EXPECT_FALSE(in().getButton("ThrowGrenade"));
    EXPECT_TRUE(in().getKeyUp(eng::Key::G));
}

TEST_F(RenderInput, AClickInsideOneFrameIsStillSeen) {
    // Press and release arrive in the same poll. If the release took effect at once the game would
    // never see the press, so everything counts as held for this frame and the release edges come
    // in the next.
    frame({mouse(SDL_BUTTON_LEFT, true), mouse(SDL_BUTTON_LEFT, false), key(SDL_SCANCODE_G, true),
           key(SDL_SCANCODE_G, false), key(SDL_SCANCODE_W, true), key(SDL_SCANCODE_W, false)});
    EXPECT_TRUE(in().getButtonDown("Fire1"));
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_TRUE(in().mouseButtonDown(0));
    EXPECT_TRUE(in().getKeyDown(eng::Key::G));
    EXPECT_TRUE(in().getKey(eng::Key::G));
    EXPECT_TRUE(in().getButton("ThrowGrenade"));
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 1) << "a tap on W moves for one frame";
    // No events are needed to finish the taps; the postponed releases take effect by themselves.
    frame({});
    EXPECT_TRUE(in().getButtonUp("Fire1"));
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FALSE(in().mouseButtonDown(0));
    EXPECT_TRUE(in().getMouseButtonUp(0));
    EXPECT_TRUE(in().getKeyUp(eng::Key::G));
    EXPECT_FALSE(in().getKey(eng::Key::G));
    EXPECT_FALSE(in().getButton("ThrowGrenade"));
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 0);
}

TEST_F(RenderInput, MovementKeysAndMouseMotionBecomeAxes) {
    // Motion adds up within a poll: 10 + 5 = 15 counts give 1.5, so one count is 0.1. Vertically
    // -4 gives +0.4, because SDL's y grows downwards.
    frame({key(SDL_SCANCODE_W, true), key(SDL_SCANCODE_D, true), motion(10, 0), motion(5, -4)}, true);
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse Y"), 0.4f) << "moving the mouse up looks up";
    // A free pointer only points: moving it to a button does not turn the view.
    frame({motion(40, 30, 300, 200)});
    EXPECT_EQ(in().mousePosition(), eng::vec2(300, 200));
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse Y"), 0);
    // Leaves the pointer at (100, 100), the place it must still have after the captured motion
    // further down.
    frame({motion(1, 1, 100, 100)});
    // D is still held from the first frame, so the axis is 1 - 1 = 0.
    frame({key(SDL_SCANCODE_A, true)});
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 0) << "left and right together cancel";
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 0) << "motion counts per frame";
    // A is not released here, so with D gone Horizontal falls to -1.
    frame({key(SDL_SCANCODE_W, false), key(SDL_SCANCODE_D, false), key(SDL_SCANCODE_S, true)});
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), -1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), -1);
    // While the mouse is captured, the pointer does not move and Escape asks to free it.
    frame({motion(3, 3, 500, 500), key(SDL_SCANCODE_ESCAPE, true)}, true);
    // The captured motion to (500, 500) is ignored as a position.
    EXPECT_EQ(in().mousePosition(), eng::vec2(100, 100));
    // Taking the request clears it, so one press of Escape is reported once. The game still gets
    // the key as well.
    EXPECT_TRUE(mapper.takeEscape());
    EXPECT_FALSE(mapper.takeEscape());
    EXPECT_TRUE(in().getKeyDown(eng::Key::Escape));
}

TEST_F(RenderInput, APressOnTheUiIsNotAShot) {
    // The button is anchored to the top left corner and is 400 by 300, so a press at (20, 20)
    // lands on it and one at (900, 600) misses.
    ASSERT_TRUE(world.loadJson("Ui", R"({"objects": [
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"id": "start", "name": "Start", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [400, 300]},
            {"type": "Image"}, {"type": "Button"}]}]}]})"));
    // Gives the canvas one frame before the first press is tested against it.
    world.step();
    int clicks = 0;
    world.get<ui::Button>("Canvas/Start").onClick.addListener([&](const eng::Value&) { ++clicks; });
    frame({mouse(SDL_BUTTON_LEFT, true, 20, 20)});
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FALSE(in().mouseButtonDown(0));
    frame({mouse(SDL_BUTTON_LEFT, false, 20, 20)});
    EXPECT_EQ(clicks, 1);
    // The press was kept from the game, so its release must be too; otherwise the game would see a
    // button go up that never went down.
    EXPECT_FALSE(in().getButtonUp("Fire1"));
    // Off the UI the same press fires.
    frame({mouse(SDL_BUTTON_LEFT, true, 900, 600)});
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_TRUE(in().mouseButtonDown(0));
    frame({mouse(SDL_BUTTON_LEFT, false, 900, 600)});
    EXPECT_FALSE(in().getButton("Fire1"));
    // The press off the button still fires but does not add a click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(RenderInput, ClosingTheWindowQuitsAndLosingFocusLetsGo) {
    frame({key(SDL_SCANCODE_W, true), mouse(SDL_BUTTON_LEFT, true)});
    // Focus loss stands in for the key and button releases that never reach an unfocused window;
    // without it W and Fire1 would stay held.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame({lost});
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_FALSE(in().getKey(eng::Key::W));
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Called directly, since frame() expects true from each event. False is how the mapper tells
    // its caller to stop, both for SDL_QUIT and for closing the window.
    EXPECT_FALSE(mapper.handle(quit, world.engine(), false));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(mapper.handle(close, world.engine(), false));
    EXPECT_EQ(render::keyFromScancode(SDL_SCANCODE_DELETE), eng::Key::Delete);
    // Z has no key in the engine; the bad map test relies on the same gap for its "no key"
    // message.
    EXPECT_EQ(render::keyFromScancode(SDL_SCANCODE_Z), eng::Key::Unknown);
}

// The map is the game's data: another assets folder maps other keys, and a bad map is one error
// line that maps nothing.
class InputMapFile : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir / "input"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Builds a world whose assets folder holds the given map, or no map at all when text is null.
    // Any file from an earlier call is removed first, so the null case really finds nothing.
    std::unique_ptr<test::TestWorld> worldWith(const char* text) {
        std::filesystem::remove(dir / "input" / "buttons.json");
        // The stream is a temporary, so the file is written and closed before the world is built.
        if (text) std::ofstream(dir / "input" / "buttons.json") << text;
        const std::string assets = test::assetsDir().string();
        ::setenv("HUNT_ASSETS", dir.c_str(), 1);
        // The variable points to the temporary folder only while this constructor runs and is then
        // set back, so later worlds use the normal assets.
        auto w = std::make_unique<test::TestWorld>();
        ::setenv("HUNT_ASSETS", assets.c_str(), 1);
        return w;
    }
    // Always polls as captured, so that motion reaches the look axes. The result of handle() is
    // ignored.
    void frame(test::TestWorld& w, std::initializer_list<SDL_Event> events) {
        mapper.beginPoll(w.engine());
        for (const SDL_Event& e : events) mapper.handle(e, w.engine(), true);
        mapper.endPoll(w.engine());
        w.step();
    }
    // The process id keeps test processes running at the same time out of each other's folders,
    // which TearDown deletes whole.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hunt-input-" + std::to_string(::getpid()));
    render::InputMapper mapper;
};

TEST_F(InputMapFile, AnotherMapDrivesOtherButtonsAndAxes) {
    // Q appears twice, as the Fire1 button and as the negative side of Turn: one key may drive
    // both, giving Fire1 down and Turn at -1.
    auto w =
        worldWith(R"({"buttons": [{"button": "Fire1", "key": "Q"}, {"button": "Scope", "mouse": "middle"}],
                           "axes": [{"axis": "Turn", "positive": ["E"], "negative": ["Q"]}], "mouseX": "Look"})");
    // G and W are sent although this map does not name them. ThrowGrenade and Vertical staying
    // idle shows that a map replaces the usual one instead of adding to it.
    frame(*w, {key(SDL_SCANCODE_Q, true), mouse(SDL_BUTTON_MIDDLE, true), mouse(SDL_BUTTON_LEFT, true),
               key(SDL_SCANCODE_G, true), key(SDL_SCANCODE_W, true), motion(5, 3)});
    eng::Input& in = w->input();
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_TRUE(in.getButtonDown("Scope"));
    EXPECT_FALSE(in.getButton("ThrowGrenade"));
    EXPECT_FLOAT_EQ(in.getAxis("Turn"), -1);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0);
    // Horizontal motion goes to the axis named by "mouseX". The map names none for the vertical,
    // so the motion of 3 goes nowhere and Mouse Y stays 0.
    EXPECT_FLOAT_EQ(in.getAxis("Look"), 5 * mapper.mouseSensitivity);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 0);
    EXPECT_TRUE(w->log().lines().empty());
}

TEST_F(InputMapFile, ABadMapIsOneLineAndMapsNothing) {
    // Each pair is a map and a part of the message it must cause; only the first spells out its
    // type, because the braces after it have none of their own. In the pad and touch rows the
    // Fire1 binding is valid by itself, so they show that one bad section drops the whole map.
    for (
        const auto& [text, why] :
        {std::pair<const char*, const char*>{
             R"({"buttons": [{"button": "Fire1", "key": "Q", "mouse": "left"}]})",
             "buttons: element 0: needs a \"button\" and one \"key\" or \"mouse\""},
         {R"({"buttons": [{"button": "Fire1", "key": "Z"}]})", "buttons: element 0: no key \"Z\""},
         {R"({"buttons": [{"button": "Fire1", "mouse": "side"}]})",
          "\"mouse\" is \"left\", \"right\" or \"middle\""},
         {R"({"axes": [{"axis": "Turn", "positive": ["Nope"]}]})", "axes: element 0: no key \"Nope\""},
         {R"({"buttons": [], "keys": []})", "unknown field 'keys'"},
         {R"({"buttons": [{"button": "Fire1", "key": "Q"}], "pad": {"buttons": [{"pad": "z", "button": "Fire1"}]}})",
          "pad: buttons: element 0: no pad control \"z\""},
         {R"({"buttons": [{"button": "Fire1", "key": "Q"}], "pad": {"buttons": [{"pad": "a", "button": "Jump", "keys": ["1"]}]}})",
          "pad: buttons: element 0: needs one \"button\" or \"keys\""},
         {R"({"buttons": [{"button": "Fire1", "key": "Q"}], "touch": {"buttons": [{"label": "GO", "keys": ["Nope"]}]}})",
          "touch: buttons: element 0: no key \"Nope\""},
         {R"({"buttons": [{"button": "Fire1", "key": "Q"}], "pad": {"deadZone": 1.5}})",
          "\"deadZone\" is from 0"},
         {nullptr, "cannot read"}}) {
        // The mapper is shared by all rounds while the world is new in each, so it has to read the
        // map again for every world and report to that world's log.
        auto w = worldWith(text);
        // Q is the key most of these maps give to Fire1, and the left button fires in the usual
        // map. Neither may fire here, so a bad map does not fall back to the usual one.
        frame(*w, {key(SDL_SCANCODE_Q, true), mouse(SDL_BUTTON_LEFT, true)});
        EXPECT_FALSE(w->input().getButton("Fire1")) << why;
        EXPECT_TRUE(w->input().getKey(eng::Key::Q)) << why;  // keys reach the game whatever the map
        const auto lines = w->log().lines();
        // Stops the test on a wrong count, because lines[0] below needs at least one line.
        ASSERT_EQ(lines.size(), 1u) << why;
        EXPECT_NE(lines[0].text.find("input map: "), std::string::npos) << lines[0].text;
        // Searches for the reason inside the line, so the message may carry more text around it.
        EXPECT_NE(lines[0].text.find(why), std::string::npos) << lines[0].text;
    }
}

}  // namespace
