#pragma once
// The full-screen ad as the window shows it: a dark cover over the game and its UI with a card
// naming the network, and either the countdown to the reward (rewarded) or the close control
// (interstitial; a countdown to it until the layer offers it). The layer itself ends the ad when
// its length has run, in the window as headless.
//
// The engine's ad system installs it (the AdOverlay subsystem): an overlay over everything and a
// pointer taker in the render world, both following the run's installed layer
// (Mediation::shared()), so the window knows nothing of ads.
#include "platform/ads/MediationManager.h"
#include "platform/engine/Engine.h"
#include "platform/render/Painter.h"

namespace ads {

using render::Rect;

struct AdOverlayLayout {
    Rect card;   // the ad itself, centred
    Rect close;  // the close control, at the card's top-right corner
};
AdOverlayLayout adOverlayLayout(eng::vec2 screen);

// Draws nothing unless an ad is showing.
void drawAdOverlay(render::Painter& painter, const ads::FullScreenAdState& ad);

// A click at `px` (screen pixels) that lands on the close control while it is offered.
bool adCloseClicked(eng::vec2 screen, const ads::FullScreenAdState& ad, eng::vec2 px);

// Made on first use (the ad system makes it); registers the overlay, drawn over every other,
// and the pointer taker, which holds the pointer while an ad shows and closes it on a click of
// its close control.
class AdOverlay : public eng::Subsystem {
public:
    AdOverlay();
};

}  // namespace ads
