#include "platform/engine/Input.h"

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

bool Input::getButton(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second;
}
bool Input::getButtonDown(std::string_view name) const { return buttonsDown_.count(std::string(name)) != 0; }
bool Input::getButtonUp(std::string_view name) const { return buttonsUp_.count(std::string(name)) != 0; }

float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::pressKey(Key k) {
    pendingDown_.insert(k);
    pendingHeld_.insert(k);
}
void Input::releaseKey(Key k) {
    pendingUp_.insert(k);
    pendingHeld_.erase(k);
}
void Input::setButton(std::string_view name, bool held) { pendingButtons_[std::string(name)] = held; }
void Input::setAxis(std::string_view name, float value) { pendingAxes_[std::string(name)] = value; }
void Input::setMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) mouseDown_[button] = down;
}

void Input::releaseAll() {
    for (Key k : pendingHeld_) pendingUp_.insert(k);
    pendingHeld_.clear();
    for (auto& [n, held] : buttons_) pendingButtons_[n] = false;
    for (auto& [n, v] : axes_) pendingAxes_[n] = 0.0f;
}

void Input::beginFrame() {
    down_ = std::move(pendingDown_);
    up_ = std::move(pendingUp_);
    pendingDown_.clear();
    pendingUp_.clear();
    held_ = pendingHeld_;
    buttonsDown_.clear();
    buttonsUp_.clear();
    for (auto& [name, held] : pendingButtons_) {
        bool was = getButton(name);
        if (held && !was) buttonsDown_.insert(name);
        if (!held && was) buttonsUp_.insert(name);
        buttons_[name] = held;
    }
    pendingButtons_.clear();
    for (auto& [name, v] : pendingAxes_) axes_[name] = v;
    pendingAxes_.clear();
}

}  // namespace eng
