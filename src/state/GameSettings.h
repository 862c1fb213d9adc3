#pragma once
// The player's preferences on the settings screen: each one's key in the store, its label, its
// range and its default, which is what the game did before the setting existed, so a store
// without the key plays as it always has. Switches are stored as 1 and 0, choices as the chosen
// value; every value read back is clamped to its range, so a hand-edited store cannot set a
// volume of 40 or a field of view of 0.
#include <string>
#include <vector>

namespace game::settings {

struct Setting {
    const char* key;
    const char* label;
    float minValue;
    float maxValue;
    float defaultValue;
    bool isInt;                  // stored with setInt (switches and choices), else setFloat
    std::vector<float> choices;  // when set, the slider picks an index into these
};

// In the screen's order.
const std::vector<Setting>& all();
const Setting* find(const std::string& key);

// The stored value, or the default when none (or a non-finite one) is stored.
float value(const Setting& s);
float value(const std::string& key);
void store(const Setting& s, float v);

// The slider position for a value and back (an index for choices, else the value itself).
float toSlider(const Setting& s, float v);
float fromSlider(const Setting& s, float pos);
// The value as the screen shows it: "On", "75%", "High", "60 fps", "1.5".
std::string shown(const Setting& s, float v);

// The volumes through the audio system: nothing of the game plays music yet, so the effects
// volume scales everything under the master volume.
void applyAudio();

}  // namespace game::settings
