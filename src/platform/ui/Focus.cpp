/*
 * Finds which controls can take the focus and moves, presses or adjusts them without a pointer.
 * Each call rebuilds the list of reachable controls from the current hit targets, so between calls
 * only the focused control and the shown flag are kept. move and activate start from the focused
 * control and may first replace it with a default one, while back searches the list and leaves the
 * focus alone.
 */
#include "platform/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFrame.h"

namespace ui {

namespace {

// The walk starts at the object itself, so an object counts as under itself; a null object gives
// false.
bool isUnder(const eng::GameObject* o, const eng::GameObject* ancestor) {
    for (; o; o = o->parentObject())
        if (o == ancestor) return true;
    return false;
}

// The result points into the given vector and is valid only as long as that is. A null control
// finds nothing, as reachableControls never lists one.
const Reachable* find(const std::vector<Reachable>& all, const Selectable* s) {
    for (const Reachable& r : all)
        if (r.control == s) return &r;
    return nullptr;
}

// The largest control in reach (the first of equals): a screen's main action, as a rule.
Selectable* defaultControl(const std::vector<Reachable>& all) {
    // A later control must be larger by more than half a square pixel, so rounding can't unseat
    // the first of two equals: 10000.3 against 10000 keeps the first.
    const Reachable* best = nullptr;
    for (const Reachable& r : all)
        if (!best || r.rect.width * r.rect.height > best->rect.width * best->rect.height + 0.5f) best = &r;
    return best ? best->control : nullptr;
}

}  // namespace

std::vector<Reachable> reachableControls(eng::Engine& e) {
    const std::vector<HitTarget> targets = hitTargets(e);
    auto topAt = [&](eng::vec2 p) -> const eng::GameObject* {
        // Targets come in drawing order, so the first match from the back is the topmost.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (it->rect.contains(p)) return it->object;
        return nullptr;
    };
    std::vector<Reachable> out;
    for (const HitTarget& t : targets) {
        Selectable* s = t.object->getComponent<Selectable>();
        if (!s || !s->isInteractable() || t.rect.width <= 0 || t.rect.height <= 0) continue;
        // A button's own caption may lie over its centre, so anything below the control in the
        // hierarchy counts as the control; any other object on top hides it.
        if (find(out, s) || !isUnder(topAt(t.rect.center()), t.object)) continue;
        out.push_back({s, t.rect});
    }
    return out;
}

// A hidden focus that is out of reach gives null but stays stored. A shown one is replaced by the
// default control, or by null when nothing is in reach.
Selectable* Focus::focused(eng::Engine& e) {
    const std::vector<Reachable> all = reachableControls(e);
    if (find(all, focused_.get())) return focused_.get();
    if (!shown_) return nullptr;
    focused_ = defaultControl(all);
    return focused_.get();
}

bool Focus::focusRect(eng::Engine& e, Rect& out) {
    Selectable* s = focused(e);
    if (!s) return false;
    // focused() may have just moved the focus, so the rectangle is looked up for the control it
    // returned. `out` is written only on success.
    const std::vector<Reachable> all = reachableControls(e);
    const Reachable* r = find(all, s);
    if (!r) return false;
    out = r->rect;
    return true;
}

bool Focus::move(eng::Engine& e, Direction d) {
    const bool wasShown = shown_;
    shown_ = true;
    const std::vector<Reachable> all = reachableControls(e);
    const Reachable* from = find(all, focused_.get());
    // With no focus in reach there is nowhere to measure from, so the direction is ignored.
    if (!from) {
        focused_ = defaultControl(all);
        return focused_.get() != nullptr;
    }
    if (!wasShown) return true;  // the first press shows where the focus is
    if (auto* slider = dynamic_cast<Slider*>(from->control);
        slider && (d == Direction::Left || d == Direction::Right)) {
        // Right raises the value and Left lowers it, except in a RightToLeft slider, where Left
        // gives false == false and so raises it.
        const bool up = (d == Direction::Right) == (slider->direction != SliderDirection::RightToLeft);
        // A range of 0 to 10 steps by 0.5, or by 1 with whole numbers. The move counts as handled
        // even at the end of the range, so Left and Right never leave a slider.
        const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 20.0f;
        slider->setValue(slider->value() + (up ? step : -step));
        return true;
    }
    // Nearest that way: the gap along the move counts, the offset across it counts twice.
    const Rect a = from->rect;
    const eng::vec2 c = a.center();
    const Reachable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Reachable& r : all) {
        if (&r == from) continue;
        const eng::vec2 o = r.rect.center();
        float along = 0, across = 0;
        switch (d) {
            case Direction::Right:
                // Centres within one pixel count as level, so controls in the same column are no
                // candidates for a sideways move. The gap is held at 0 for rectangles that overlap
                // along the move.
                if (o.x <= c.x + 1) continue;
                along = std::max(0.0f, r.rect.x - a.xMax()), across = std::abs(o.y - c.y);
                break;
            case Direction::Left:
                if (o.x >= c.x - 1) continue;
                along = std::max(0.0f, a.x - r.rect.xMax()), across = std::abs(o.y - c.y);
                break;
            case Direction::Down:
                if (o.y <= c.y + 1) continue;
                along = std::max(0.0f, r.rect.y - a.yMax()), across = std::abs(o.x - c.x);
                break;
            case Direction::Up:
                if (o.y >= c.y - 1) continue;
                along = std::max(0.0f, a.y - r.rect.yMax()), across = std::abs(o.x - c.x);
                break;
        }
        // A control 100 away and straight ahead scores 100; one 20 away but 50 to the side scores
        // 120 and loses. On a tie the one drawn earlier stays.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = &r;
    }
    if (!best) return false;
    focused_ = best->control;
    return true;
}

bool Focus::activate(eng::Engine& e) {
    // The cast gives null both for no focus and for a focused slider, so either returns false.
    auto* button = dynamic_cast<Button*>(focused(e));
    return button && button->press();
}

bool Focus::back(eng::Engine& e) {
    const std::vector<Reachable> all = reachableControls(e);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto* b = dynamic_cast<Button*>(it->control); b && b->cancel) return b->press();
    return false;
}

}  // namespace ui
