/*
 * Shows or hides the targets by whether a store page is configured, and closes or reopens the gap
 * they leave. The check runs on enable and on every update, but it touches only what differs from
 * the wanted state. Positions are worked out from the authored layout, captured once, so repeated
 * changes do not add up.
 */
#include "frontend/StoreLinks.h"

#include "platform/engine/Config.h"
#include "platform/ui/RectTransform.h"
#include "state/ConfigKeys.h"

namespace game {

void StoreLinks::bind(eng::Binder<StoreLinks>& b) {
    b.field("targets", &StoreLinks::targets);
    b.field("panel", &StoreLinks::panel);
    b.field("gap", &StoreLinks::gap);
    b.field("above", &StoreLinks::above);
    b.field("below", &StoreLinks::below);
}

void StoreLinks::onEnable() {
    apply();
}

void StoreLinks::update() {
    // The settings can change while the game runs (a test, a later configuration step).
    apply();
}

void StoreLinks::apply() {
    const bool page = !eng::engine().config().getString(game::config::storePageUrl).empty();
    for (const auto& t : targets)
        if (eng::GameObject* o = t.get(); o && o->activeSelf() != page) o->setActive(page);
    // The initial -1 equals neither 0 nor 1, so the first call always lays out.
    if (laidOut_ != static_cast<int>(page)) layOut(page);
}

void StoreLinks::layOut(bool shown) {
    if (laidOut_ < 0) {
        // The layout as authored is the one with the targets in it.
        if (ui::RectTransform* p = panel.get()) panelHeight_ = p->sizeDelta.y;
        // An empty reference still records a 0, which keeps the indices in line with the list.
        for (const auto& r : above) aboveY_.push_back(r ? r->anchoredPosition.y : 0.0f);
        for (const auto& r : below) belowY_.push_back(r ? r->anchoredPosition.y : 0.0f);
    }
    laidOut_ = shown;
    // With a gap of 40, half is 20: a panel 300 high becomes 260, and the controls on either side
    // move 20 towards each other.
    const float half = shown || gap <= 0 ? 0.0f : gap * 0.5f;
    if (ui::RectTransform* p = panel.get()) p->sizeDelta.y = panelHeight_ - 2.0f * half;
    for (size_t i = 0; i < above.size(); ++i)
        if (ui::RectTransform* r = above[i].get()) r->anchoredPosition.y = aboveY_[i] - half;
    for (size_t i = 0; i < below.size(); ++i)
        if (ui::RectTransform* r = below[i].get()) r->anchoredPosition.y = belowY_[i] + half;
}

}  // namespace game
