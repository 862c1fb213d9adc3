#pragma once
// Driving the user interface from tests and scripted play-throughs, by object path
// ("Canvas/MainMenu/Play"). Each returns false, with the reason in `reason` when given, instead
// of acting on something the player could not use.
#include <optional>
#include <string>

#include "platform/engine/Engine.h"

namespace ui {

// Clicks the Button on the object: false when the object is missing, inactive, has no Button,
// or its Button is disabled or not interactable.
bool click(eng::Engine& e, const std::string& path, std::string* reason = nullptr);
// A press and release through hit testing at the centre of the object's rectangle: as click,
// and also false when something else lies on top of it there.
bool tap(eng::Engine& e, const std::string& path, std::string* reason = nullptr);
// Sets the Slider on the object as a drag would (onValueChanged fires when the value changes):
// false when the object is missing, inactive, has no Slider or the slider is not usable.
bool setSlider(eng::Engine& e, const std::string& path, float value, std::string* reason = nullptr);
// The string of the Text on the object, or else of the first Text below it (a button's label);
// nothing when the object is missing or has none.
std::optional<std::string> textAt(eng::Engine& e, const std::string& path);

}  // namespace ui
