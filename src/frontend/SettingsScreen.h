#pragma once
// The settings screen, one for the main menu and the pause dialog: a slider per preference in
// the order of settings::all(), each with a text that shows its value. Showing the screen sets
// the sliders from the store; any slider's change (`Changed`, the sliders' listener) stores what
// moved and applies it at once: the volumes through the audio system here, the look and the
// field of view by the player's aim view on its next frame, the rest where each is read.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

class SettingsScreen : public eng::Component {
public:
    std::vector<eng::Ref<ui::Slider>> sliders;  // one per setting, in the settings' order
    std::vector<eng::Ref<ui::Text>> values;     // the value shown beside each slider
    std::vector<eng::Ref<ui::Text>> labels;     // each setting's name, set from the settings' table

    static void bind(eng::Binder<SettingsScreen>& b);
    void onEnable() override;

    void Changed();
    // Sets the labels, the sliders' ranges and values and the texts from the store.
    void Refresh();

private:
    bool refreshing_ = false;  // the sliders' own range changes are not the player's
};

}  // namespace game
