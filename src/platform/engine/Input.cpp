/*
 * Turns key, button and axis changes that arrive between frames into a state that holds steady for
 * a whole frame. The injection calls here only touch the pending side of a latch or pendingAxes_,
 * and beginFrame() publishes it to the fields the queries read. A change made after beginFrame()
 * is therefore seen one frame later. Buttons never set read as released, and axes never set as
 * zero.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace eng {

namespace {
constexpr std::array<std::pair<Key, std::string_view>, 27> kKeyNames{{
    {Key::Escape, "Escape"}, {Key::Delete, "Delete"}, {Key::Return, "Return"},   {Key::Space, "Space"},
    {Key::Tab, "Tab"},       {Key::Backspace, "Backspace"}, {Key::LeftShift, "LeftShift"},
    {Key::W, "W"},           {Key::A, "A"},           {Key::S, "S"},             {Key::D, "D"},
    {Key::E, "E"},           {Key::F, "F"},           {Key::G, "G"},             {Key::Q, "Q"},
    {Key::R, "R"},           {Key::M, "M"},           {Key::P, "P"},             {Key::Num1, "1"},
    {Key::Num2, "2"},        {Key::Num3, "3"},        {Key::Up, "Up"},           {Key::Down, "Down"},
    {Key::Left, "Left"},     {Key::Right, "Right"},   {Key::F1, "F1"},           {Key::F12, "F12"},
}};
}  // namespace

Key keyFromName(std::string_view name) {
    for (auto& [k, n] : kKeyNames)
        if (n == name) return k;
    return Key::Unknown;
}

std::string_view keyName(Key k) {
    for (auto& [kk, n] : kKeyNames)
        if (kk == k) return n;
    return "Unknown";
}

bool Input::getButton(std::string_view name) const { return latched(buttons_, name).held; }
bool Input::getButtonDown(std::string_view name) const { return latched(buttons_, name).down; }
bool Input::getButtonUp(std::string_view name) const { return latched(buttons_, name).up; }

float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::Latch::set(bool on) {
    if (on == pending) return;  // pressed while held, or let go of while up: no change
    pending = on;
    // Edges are recorded as well as the final state, or a press and release between two frames
    // would cancel out. Letting go of a press made since the last frame is a tap; letting go of an
    // older hold is a plain release.
    if (on)
        pressedSince = true;
    else if (pressedSince)
        tapped = true;
    else
        releasedSince = true;
}

void Input::Latch::frame() {
    down = pressedSince;
    up = releasedSince || releaseNext;
    releaseNext = false;
    // A lone tap gives held and down in this frame, then up with held false in the next. If the
    // key went down again after the tap, pending is true and it simply stays held.
    if (tapped && !pending) {
        held = true;  // a tap between two frames is held for one frame
        releaseNext = true;
    } else {
        held = pending;
    }
    pressedSince = releasedSince = tapped = false;
}

void Input::pressKey(Key k) { keys_[k].set(true); }
void Input::releaseKey(Key k) { keys_[k].set(false); }

void Input::setButton(std::string_view name, bool held) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Latch{}).first;
    it->second.set(held);
}

void Input::setAxis(std::string_view name, float value) { pendingAxes_[std::string(name)] = value; }

void Input::addAxis(std::string_view name, float value, float limit) {
    // A missing entry starts at 0, not at the current frame's value. With 0.8 pending, adding 0.5
    // under a limit of 1 gives 1.
    float& v = pendingAxes_[std::string(name)];
    v = std::clamp(v + value, -limit, limit);
}

void Input::setMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) mouseButtons_[button].set(down);
}

void Input::releaseAll() {
    for (auto& [k, l] : keys_) l.set(false);
    for (auto& [n, l] : buttons_) l.set(false);
    for (Latch& l : mouseButtons_) l.set(false);
    for (auto& [n, v] : axes_) pendingAxes_[n] = 0.0f;
}

void Input::beginFrame() {
    for (auto& [k, l] : keys_) l.frame();
    for (auto& [n, l] : buttons_) l.frame();
    for (Latch& l : mouseButtons_) l.frame();
    // An axis with nothing pending keeps its last value.
    for (auto& [name, v] : pendingAxes_) axes_[name] = v;
    pendingAxes_.clear();
}

}  // namespace eng
