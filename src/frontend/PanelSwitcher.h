#pragma once
// A screen controller whose guarded switches are scene data: each row names its immediate extra
// step, its cue (a SoundCall clip by field name, or none) and the changes after the wait. All
// rows of one switcher share one guard, so a tap on any of them blocks the others until its
// panels have changed.
//
//   {"type": "PanelSwitcher", "rows": [
//      {"name": "ToShop", "cue": "BackSound",
//       "afterWait": [{"object": "#shop", "active": true}, {"object": "#menu", "active": false}]},
//      {"name": "Back", "atTap": [{"object": "#hint", "active": false}], "cue": "BackSound",
//       "afterWait": [{"object": "#menu", "active": true}, {"object": "#shop", "active": false}]}]}
//   a button: "onClick": [{"target": "#switcher", "type": "PanelSwitcher", "method": "Switch", "arg":
//   "ToShop"}]
#include <string>
#include <vector>

#include "frontend/ScreenSwitch.h"
#include "platform/engine/Engine.h"

namespace game {

struct PanelSwitchRow {
    std::string name;
    std::vector<PanelChange> atTap;
    std::string cue;  // a SoundCall clip field ("BackSound"); empty: no cue
    std::vector<PanelChange> afterWait;

    static void bind(eng::RecordBinder<PanelSwitchRow>& b);
};

class PanelSwitcher : public eng::Component {
public:
    std::vector<PanelSwitchRow> rows;

    static void bind(eng::Binder<PanelSwitcher>& b);

    // The guarded tap handler of the row of that name (an unknown name is a set-up error).
    void Switch(const std::string& rowName);
    bool clicked() const { return clicked_; }

private:
    bool clicked_ = false;
};

}  // namespace game
