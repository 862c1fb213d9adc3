/*
 * Keeps the sliders and texts of a screen in step with the settings table, matching them by index.
 * Refresh copies the store into the controls whenever the screen is enabled. Changed goes the
 * other way: it stores what moved, rewrites the value texts and applies the audio settings. The
 * refreshing_ flag keeps the first from setting off the second.
 */
#include "frontend/SettingsScreen.h"

#include <cmath>

#include "state/GameSettings.h"

namespace game {

void SettingsScreen::bind(eng::Binder<SettingsScreen>& b) {
    b.field("sliders", &SettingsScreen::sliders);
    b.field("values", &SettingsScreen::values);
    b.field("labels", &SettingsScreen::labels);
    b.method("Changed", &SettingsScreen::Changed);
    b.method("Refresh", &SettingsScreen::Refresh);
}

void SettingsScreen::onEnable() {
    Refresh();
}

void SettingsScreen::Refresh() {
    refreshing_ = true;
    const auto& rows = settings::all();
    // Each list is checked on its own, so a short list or an empty reference leaves out only that
    // control.
    for (size_t i = 0; i < rows.size(); ++i) {
        const settings::Setting& row = rows[i];
        const float v = settings::value(row);
        if (i < labels.size())
            if (ui::Text* t = labels[i].get()) t->text = row.label;
        if (i < sliders.size())
            if (ui::Slider* s = sliders[i].get()) {
                // A setting with choices slides over their indices: three choices give the range 0
                // to 2.
                const bool choice = !row.choices.empty();
                s->setWholeNumbers(row.isInt);
                s->setMinValue(choice ? 0.0f : row.minValue);
                s->setMaxValue(choice ? float(row.choices.size() - 1) : row.maxValue);
                s->setValueWithoutNotify(settings::toSlider(row, v));
            }
        if (i < values.size())
            if (ui::Text* t = values[i].get()) t->text = settings::shown(row, v);
    }
    refreshing_ = false;
}

void SettingsScreen::Changed() {
    // Only the player's moves on the shown screen: the main menu sets the look slider from the
    // store while the screen is still hidden, its other sliders not yet set.
    if (refreshing_ || !isActiveAndEnabled()) return;
    const auto& rows = settings::all();
    for (size_t i = 0; i < rows.size() && i < sliders.size(); ++i) {
        ui::Slider* s = sliders[i].get();
        if (!s) continue;
        const float v = settings::fromSlider(rows[i], s->value());
        // A difference of up to 0.0001 counts as unmoved, so rounding in the slider conversion
        // does not rewrite settings the player left alone.
        if (std::abs(v - settings::value(rows[i])) > 1e-4f) settings::store(rows[i], v);
        if (i < values.size())
            if (ui::Text* t = values[i].get()) t->text = settings::shown(rows[i], settings::value(rows[i]));
    }
    settings::applyAudio();
}

}  // namespace game
