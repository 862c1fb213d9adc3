#pragma once
// The full-screen ad as the window shows it: a dark cover over the game and its UI with a card
// naming the network, and either the countdown to the reward (rewarded) or the close control
// (interstitial; a countdown to it until the layer offers it). The layer itself ends the ad when
// its length has run, in the window as headless.
#include "platform/ads/MediationManager.h"
#include "platform/render/Painter.h"

namespace render {

struct AdOverlayLayout {
    Rect card;   // the ad itself, centred
    Rect close;  // the close control, at the card's top-right corner
};
AdOverlayLayout adOverlayLayout(eng::vec2 screen);

// Draws nothing unless an ad is showing.
void drawAdOverlay(Painter& painter, const ads::FullScreenAdState& ad);

// A click at `px` (screen pixels) that lands on the close control while it is offered.
bool adCloseClicked(eng::vec2 screen, const ads::FullScreenAdState& ad, eng::vec2 px);

}  // namespace render
