/*
 * Draws the full-screen ad and turns a click on its close control into a call to the mediation
 * layer. The constructor registers one drawing callback and one pointer taker, and both fetch the
 * ad's current state through shownAd each time they run. Drawing and hit test share
 * adOverlayLayout and closeShown, so the control can be clicked exactly where and when it is
 * drawn.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/ads/Mediation.h"
#include "platform/render/RenderWorld.h"

namespace ads {

namespace {

// A rewarded ad gets no close control, even if closeOffered is set.
bool closeShown(const ads::FullScreenAdState& ad) {
    return ad.showing && ad.type == ads::AdType::Interstitial && ad.closeOffered;
}

// Rounds up, so 4.2 gives "5" and "0" appears only when the time is up. The tiny margin keeps a
// rounding error such as 3.0000000001 from showing as 4; negative times give 0.
std::string wholeSeconds(double s) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s) - 1e-9)));
}

// Returns a default state when no layer is installed, so callers need no null check.
FullScreenAdState shownAd() {
    const Mediation* m = Mediation::shared();
    return m ? m->fullScreenAd() : FullScreenAdState{};
}

}  // namespace

// On a 1920 x 1080 screen both limits apply: the card is 900 x 500 at (510, 290), and the close
// control is about 55 wide at (1343, 302).
AdOverlayLayout adOverlayLayout(eng::vec2 screen) {
    AdOverlayLayout l;
    const float w = std::min(screen.x * 0.7f, 900.0f), h = std::min(screen.y * 0.6f, 500.0f);
    l.card = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    const float c = std::max(32.0f, h * 0.11f);
    l.close = {l.card.x + l.card.width - c - 12, l.card.y + 12, c, c};
    return l;
}

void drawAdOverlay(render::Painter& p, const ads::FullScreenAdState& ad) {
    if (!ad.showing) return;
    const AdOverlayLayout l = adOverlayLayout(p.size());
    p.fillRect(p.screen(), {0, 0, 0, 0.85f});
    p.fillRect(l.card, {0.93f, 0.91f, 0.85f, 1});
    // Text sizes and offsets derive from the card's height, so they shrink with it on small
    // windows.
    const float line = l.card.height * 0.09f;
    const float left = l.card.x + l.card.height * 0.08f;
    const eng::Color ink{0.12f, 0.12f, 0.1f, 1};
    p.text({left, l.card.y + line * 1.2f}, "Advertisement", line * 0.7f, {0.4f, 0.4f, 0.36f, 1});
    p.text({left, l.card.y + line * 2.6f}, ad.networkName, line * 1.3f, ink);
    std::string status;
    if (ad.type == ads::AdType::Rewarded)
        status = "Reward in " + wholeSeconds(ad.secondsLeft) + " s";
    else if (!ad.closeOffered)
        status = "You can close this ad soon";
    else
        status = "Closes by itself in " + wholeSeconds(ad.secondsLeft) + " s";
    p.text({left, l.card.y + l.card.height - line * 2.0f}, status, line * 0.8f, ink);
    // Guards the division. With 3 of 15 seconds left the bar is 0.8 full; the clamp keeps it
    // within the card if the time left goes below 0 or above the length.
    if (ad.length > 0) {
        const float done = static_cast<float>(std::clamp(1.0 - ad.secondsLeft / ad.length, 0.0, 1.0));
        const Rect bar{l.card.x, l.card.y + l.card.height - 8, l.card.width, 8};
        p.fillRect(bar, {0.7f, 0.68f, 0.62f, 1});
        p.fillRect({bar.x, bar.y, bar.width * done, bar.height}, {0.85f, 0.62f, 0.2f, 1});
    }
    if (closeShown(ad)) {
        p.fillRect(l.close, {0.2f, 0.2f, 0.18f, 1});
        const float m = l.close.width * 0.3f;
        const eng::vec2 a{l.close.x + m, l.close.y + m},
            b{l.close.x + l.close.width - m, l.close.y + l.close.height - m};
        p.line(a, b, {1, 1, 1, 1}, 3);
        p.line({a.x, b.y}, {b.x, a.y}, {1, 1, 1, 1}, 3);
    }
}

bool adCloseClicked(eng::vec2 screen, const ads::FullScreenAdState& ad, eng::vec2 px) {
    if (!closeShown(ad)) return false;
    const Rect r = adOverlayLayout(screen).close;
    return px.x >= r.x && px.x <= r.x + r.width && px.y >= r.y && px.y <= r.y + r.height;
}

AdOverlay::AdOverlay() {
    render::RenderWorld& world = eng::engine().system<render::RenderWorld>();
    // INT_MAX as the order puts the ad above other overlays of the same layer.
    world.addOverlay("ad", render::OverlayLayer::OverUI, INT_MAX,
                     [](render::Painter& p) { drawAdOverlay(p, shownAd()); });
    render::RenderWorld::PointerTaker taker;
    taker.holds = [] { return shownAd().showing; };
    taker.press = [](eng::vec2 screen, eng::vec2 px) {
        // The state is fetched afresh at the press, so a click counts only if the control is
        // offered at that moment.
        if (adCloseClicked(screen, shownAd(), px))
            if (Mediation* m = Mediation::shared()) m->closeFullScreenAd();
    };
    world.addPointerTaker("ad", std::move(taker));
}

}  // namespace ads
