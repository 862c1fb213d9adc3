/*
 * Holds the table of preferences and carries each value between the settings store, a slider
 * position and the text on screen. Reads and writes of a setting both pass through clampTo, so a
 * bad number is corrected in either direction. Values are not cached here: each read asks the
 * store again. The volumes are the exception in use, since a change reaches the audio backend only
 * when applyAudio runs.
 */
#include "state/GameSettings.h"

#include <algorithm>
#include <cmath>

#include <cstdio>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Settings.h"
#include "state/Keys.h"

namespace game::settings {

namespace {
std::string printed(const char* f, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}
eng::Settings& storeOf() {
    return eng::engine().settings();
}
// Told from the range, as Setting has no flag for it: GRAPHICS is an int but runs to 2, and MUSIC
// VOLUME runs 0 to 1 but is not an int.
bool isSwitch(const Setting& s) {
    return s.isInt && s.choices.empty() && s.minValue == 0 && s.maxValue == 1;
}
}  // namespace

const std::vector<Setting>& all() {
    // Look sensitivity's default is the one the main menu stores on a first visit.
    static const std::vector<Setting> table = {
        {keys::Sensitivity, "LOOK SENSITIVITY", 0.5f, 5.0f, 2.0f, false, {}},
        {keys::AimSensitivity, "AIMING SENSITIVITY", 0.2f, 1.5f, 1.0f, false, {}},
        {keys::InvertY, "INVERT LOOK", 0, 1, 0, true, {}},
        {keys::FieldOfView, "FIELD OF VIEW", 50.0f, 90.0f, 60.0f, false, {}},
        {keys::MasterVolume, "MASTER VOLUME", 0, 1, 1, false, {}},
        {keys::EffectsVolume, "EFFECTS VOLUME", 0, 1, 1, false, {}},
        {keys::MusicVolume, "MUSIC VOLUME", 0, 1, 1, false, {}},
        {keys::GraphicsQuality, "GRAPHICS", 0, 2, 1, true, {}},
        {keys::FrameRateCap, "FRAME-RATE CAP", 0, 144, 0, true, {0, 30, 60, 90, 120, 144}},
        {keys::TextSize, "TEXT SIZE", 0.8f, 1.5f, 1.0f, false, {}},
        {keys::HitMarkers, "HIT MARKERS", 0, 1, 1, true, {}},
        {keys::BulletCam, "BULLET CAM", 0, 1, 1, true, {}},
        {keys::ShowHints, "HINTS", 0, 1, 1, true, {}},
        {keys::AimAssist, "TOUCH AIM ASSIST", 0, 1, 0, true, {}},
    };
    return table;
}

const Setting* find(const std::string& key) {
    for (const Setting& s : all())
        if (key == s.key) return &s;
    return nullptr;
}

static float clampTo(const Setting& s, float v) {
    // Must come first: NaN compares false with both bounds and would pass through std::clamp
    // unchanged.
    if (!std::isfinite(v)) return s.defaultValue;
    if (!s.choices.empty()) {
        // The nearest choice: a stored 59 is the 60 cap.
        float best = s.choices.front();
        // A tie keeps the earlier choice: 45 is 15 away from both 30 and 60, and gives 30.
        for (float c : s.choices)
            if (std::abs(c - v) < std::abs(best - v)) best = c;
        return best;
    }
    v = std::clamp(v, s.minValue, s.maxValue);
    // Rounding here leaves no fraction for the int cast in store to cut off: 1.6 becomes 2, not 1.
    return s.isInt ? std::round(v) : v;
}

float value(const Setting& s) {
    eng::Settings& st = storeOf();
    if (!st.has(s.key)) return s.defaultValue;
    return clampTo(s, s.isInt ? float(st.getInt(s.key)) : st.getFloat(s.key));
}

float value(const std::string& key) {
    const Setting* s = find(key);
    // An unknown key reads as 0, the same as a setting that is really 0.
    return s ? value(*s) : 0.0f;
}

void store(const Setting& s, float v) {
    v = clampTo(s, v);
    if (s.isInt)
        storeOf().setInt(s.key, int(v));
    else
        storeOf().setFloat(s.key, v);
}

float toSlider(const Setting& s, float v) {
    if (s.choices.empty()) return v;
    // The exact compare suits values from value(), which returns an element of choices itself: 60
    // gives position 2. A number not in the list gives position 0.
    for (size_t i = 0; i < s.choices.size(); ++i)
        if (s.choices[i] == v) return float(i);
    return 0.0f;
}

float fromSlider(const Setting& s, float pos) {
    if (s.choices.empty()) return pos;
    // Rounded, then held inside the list: for the frame-rate cap 2.4 picks index 2 (60), and 9
    // picks the last, 144.
    const int i = std::clamp(int(std::lround(pos)), 0, int(s.choices.size()) - 1);
    return s.choices[size_t(i)];
}

std::string shown(const Setting& s, float v) {
    // Switches go first, because their 0 to 1 range would also match the percent case below.
    if (isSwitch(s)) return v >= 0.5f ? "On" : "Off";
    const std::string key = s.key;
    if (key == keys::GraphicsQuality) {
        static const char* names[] = {"Low", "Medium", "High"};
        return names[std::clamp(int(v), 0, 2)];
    }
    if (key == keys::FrameRateCap) return v <= 0 ? "None" : printed("%.0f fps", v);
    if (key == keys::FieldOfView) return printed("%.0f", v);
    if (s.minValue == 0 && s.maxValue == 1) return printed("%.0f%%", v * 100);
    if (key == keys::AimSensitivity || key == keys::TextSize) return printed("x%.2f", v);
    return printed("%.1f", v);
}

void applyAudio() {
    // The two shares multiply: 0.5 and 0.5 give 0.25.
    audio::AudioSystem::get().backend().setMasterVolume(value(keys::MasterVolume) *
                                                        value(keys::EffectsVolume));
}

}  // namespace game::settings
