// Who holds the mouse in the window, and the full-screen ad over everything; no display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdsSystem.h"
#include "platform/fader/Fader.h"
#include "platform/render/PointerCapture.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

// A HUD panel in the top-left corner and a dialog over the whole screen that frees the mouse.
constexpr const char* kScene = R"({"objects": [
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "hud", "name": "Hud", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [400, 300]},
        {"type": "Image", "color": [0, 0, 0, 0.5]}]},
      {"id": "dialog", "name": "Dialog", "active": false, "components": [
        {"type": "CursorRelease"},
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
        {"type": "Image", "color": [0, 0, 0, 0.9]}]}]}
  ]})";

class PointerCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        render::registerTypes();
        ui::registerTypes();
        ASSERT_TRUE(world.loadJson("Pointer", kScene));
        world.step();
    }
    render::RenderWorld& rw() { return world.engine().system<render::RenderWorld>(); }
    bool wanted(bool adShowing = false) { return pointer.wanted(rw(), adShowing); }
    bool pressAt(float x, float y) { return pointer.pressStepsBackIn(world.engine(), rw(), {x, y}); }
    test::TestWorld world;
    render::PointerCapture pointer;
};

TEST_F(PointerCaptureTest, ADialogToClickFreesTheMouseWhileItIsShown) {
    EXPECT_FALSE(wanted()) << "nothing asked for the mouse yet";
    rw().setCursorLocked(true);
    EXPECT_TRUE(wanted());
    world.find("Canvas/Dialog").setActive(true);
    EXPECT_FALSE(rw().cursorLocked());
    EXPECT_TRUE(rw().cursorLockRequested());
    EXPECT_FALSE(wanted()) << "the player must be able to click the dialog";
    world.find("Canvas/Dialog").setActive(false);
    EXPECT_TRUE(wanted()) << "closing the dialog goes back to looking around";
    EXPECT_FALSE(wanted(/*adShowing=*/true)) << "an ad takes the pointer";
}

TEST_F(PointerCaptureTest, EscapeStepsOutAndAClickOnTheViewStepsBackIn) {
    rw().setCursorLocked(true);
    ASSERT_TRUE(wanted());
    EXPECT_FALSE(pressAt(900, 600)) << "not stepped out: nothing to step back into";
    pointer.stepOut();
    EXPECT_FALSE(wanted());
    EXPECT_FALSE(pressAt(20, 20)) << "a press on the HUD is for the UI";
    EXPECT_FALSE(wanted());
    EXPECT_TRUE(pressAt(900, 600));
    EXPECT_TRUE(wanted());

    // While a dialog is shown a press never captures the mouse, even on the view; once the
    // player has used it (paused, then resumed) play goes on with the mouse captured.
    pointer.stepOut();
    world.find("Canvas/Dialog").setActive(true);
    world.find("Canvas/Hud").setActive(false);
    EXPECT_FALSE(pressAt(900, 600));
    EXPECT_FALSE(wanted());
    world.find("Canvas/Dialog").setActive(false);
    EXPECT_TRUE(wanted());

    // Stepped out with nothing shown, it stays out until a click on the view.
    pointer.stepOut();
    EXPECT_FALSE(wanted());
    EXPECT_FALSE(wanted()) << "still stepped out";

    // The game dropping its request and asking again (the next mission) captures again.
    rw().setCursorLocked(false);
    EXPECT_FALSE(wanted());
    rw().setCursorLocked(true);
    EXPECT_TRUE(wanted());
}

bool hasText(const render::RecordingPainter& p, const std::string& text) {
    return std::any_of(p.commands.begin(), p.commands.end(), [&](const auto& c) {
        return c.kind == render::RecordingPainter::Kind::Text && c.text == text;
    });
}
int lines(const render::RecordingPainter& p) {
    return static_cast<int>(std::count_if(p.commands.begin(), p.commands.end(), [](const auto& c) {
        return c.kind == render::RecordingPainter::Kind::Line;
    }));
}

TEST(AdOverlay, CoversTheScreenWithTheNetworkAndACountdownOrTheCloseControl) {
    const eng::vec2 screen{1280, 720};
    const ads::AdOverlayLayout l = ads::adOverlayLayout(screen);
    const eng::vec2 onClose{l.close.x + l.close.width / 2, l.close.y + l.close.height / 2};
    const eng::vec2 onCard{l.card.x + l.card.width / 2, l.card.y + l.card.height / 2};

    ads::FullScreenAdState ad;
    render::RecordingPainter none(screen);
    ads::drawAdOverlay(none, ad);
    EXPECT_TRUE(none.commands.empty()) << "no ad, no overlay";
    EXPECT_FALSE(ads::adCloseClicked(screen, ad, onClose));

    ad.showing = true;
    ad.type = ads::AdType::Interstitial;
    ad.networkName = "Pinewood";
    ad.length = 6;
    ad.secondsLeft = 5;
    render::RecordingPainter early(screen);
    ads::drawAdOverlay(early, ad);
    ASSERT_FALSE(early.commands.empty());
    EXPECT_EQ(early.commands[0].rect, early.screen()) << "the first fill covers the whole screen";
    EXPECT_GT(early.commands[0].color.a, 0.5f);
    EXPECT_TRUE(hasText(early, "Pinewood"));
    EXPECT_TRUE(hasText(early, "You can close this ad soon"));
    EXPECT_EQ(lines(early), 0) << "no close control before the layer offers it";
    EXPECT_FALSE(ads::adCloseClicked(screen, ad, onClose));

    ad.closeOffered = true;
    ad.secondsLeft = 2.2;
    render::RecordingPainter offered(screen);
    ads::drawAdOverlay(offered, ad);
    EXPECT_TRUE(hasText(offered, "Closes by itself in 3 s"));
    EXPECT_EQ(lines(offered), 2) << "the close cross";
    EXPECT_TRUE(ads::adCloseClicked(screen, ad, onClose));
    EXPECT_FALSE(ads::adCloseClicked(screen, ad, onCard));

    // A rewarded ad counts down to its reward; closing it early is not offered on screen.
    ad.type = ads::AdType::Rewarded;
    render::RecordingPainter rewarded(screen);
    ads::drawAdOverlay(rewarded, ad);
    EXPECT_TRUE(hasText(rewarded, "Reward in 3 s"));
    EXPECT_EQ(lines(rewarded), 0);
    EXPECT_FALSE(ads::adCloseClicked(screen, ad, onClose));
}

// The fader and the engine's ad system register their overlays and the ad its pointer taker, so
// the window draws and routes them without knowing either: the fader's cover first, the ad over
// everything, and while the ad shows, the pointer goes to its close control.
TEST(AdOverlay, TheFaderAndTheAdSystemRegisterWithTheRenderWorld) {
    const std::filesystem::path inventory = testing::TempDir() + "hunter-pointer-ads.json";
    std::ofstream(inventory) << R"({"networks": [{"name": "Pinewood", "cpm": 2, "priceAccuracy": "Bid",
        "fillRate": 1, "adLength": 8}]})";
    test::TestWorld w;
    w.engine().config().set("ads.inventory", inventory.string());
    w.engine().config().set("ads.bannerInterval", "0");
    auto& world = w.engine().system<render::RenderWorld>();
    fader::Fader& fader = fader::Fader::instance();
    ads::Mediation& m = ads::AdsSystem::get().mediation();
    EXPECT_EQ(world.overlayNames(), (std::vector<std::string>{"fader", "ad"}));
    EXPECT_EQ(world.pointerHolder(), nullptr) << "no ad: the game keeps the pointer";

    const eng::vec2 screen{1280, 720};
    render::RecordingPainter clear(screen);
    world.drawOverlays(clear, render::OverlayLayer::OverUI);
    EXPECT_TRUE(clear.commands.empty()) << "an uncovered fader and no ad draw nothing";

    std::shared_ptr<ads::MediationManager> manager = m.getManagerBuilder().initialize();
    m.tick(1.0);
    ASSERT_TRUE(manager->showAd(ads::AdType::Interstitial));
    fader.fadeIn(0);
    w.step();
    ASSERT_FLOAT_EQ(fader.alpha(), 1.0f);
    render::RecordingPainter both(screen);
    world.drawOverlays(both, render::OverlayLayer::OverUI);
    ASSERT_GE(both.commands.size(), 2u);
    EXPECT_EQ(both.commands[0].color, (eng::Color{0, 0, 0, 1})) << "the fader's cover comes first";
    EXPECT_TRUE(hasText(both, "Pinewood")) << "the ad is drawn over it";

    const render::RenderWorld::PointerTaker* holder = world.pointerHolder();
    ASSERT_NE(holder, nullptr) << "the showing ad takes the pointer";
    m.tick(3.5);  // the close control is offered
    const ads::AdOverlayLayout l = ads::adOverlayLayout(screen);
    holder->press(screen, {l.card.x + 20, l.card.y + l.card.height / 2});
    EXPECT_TRUE(m.fullScreenAd().showing) << "a press on the card does not close it";
    holder->press(screen, {l.close.x + l.close.width / 2, l.close.y + l.close.height / 2});
    EXPECT_FALSE(m.fullScreenAd().showing);
    EXPECT_EQ(world.pointerHolder(), nullptr);
}

}  // namespace
