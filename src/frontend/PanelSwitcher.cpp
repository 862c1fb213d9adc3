/*
 * Turns a named row of scene data into a ScreenSwitch and taps it. Switch looks the row up,
 * resolves its cue by name and passes on the one guard that the rows share. While a switch is
 * under way, a call for any row therefore gets past the lookup but changes nothing.
 */
#include "frontend/PanelSwitcher.h"

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"

namespace game {

void PanelSwitchRow::bind(eng::RecordBinder<PanelSwitchRow>& b) {
    b.field("name", &PanelSwitchRow::name);
    b.field("atTap", &PanelSwitchRow::atTap);
    b.field("cue", &PanelSwitchRow::cue);
    b.field("afterWait", &PanelSwitchRow::afterWait);
}

void PanelSwitcher::bind(eng::Binder<PanelSwitcher>& b) {
    b.field("rows", &PanelSwitcher::rows);
    // Read-only in practice: scenario checks read the guard; nothing should set it.
    b.field("clicked", &PanelSwitcher::clicked_);
    b.method("Switch", &PanelSwitcher::Switch);
}

void PanelSwitcher::Switch(const std::string& rowName) {
    // The first row of that name wins, so a later row with the same name is never reached.
    for (const PanelSwitchRow& r : rows) {
        if (r.name != rowName) continue;
        ScreenSwitch s;
        s.atTap = r.atTap;
        if (!r.cue.empty()) {
            s.cue = soundCueNamed(r.cue);
            if (!s.cue) eng::setupError(*this, "no cue named \"" + r.cue + "\"");
        }
        s.afterWait = r.afterWait;
        s.tap(*this, clicked_);
        return;
    }
    eng::setupError(*this, "has no row \"" + rowName + "\"");
}

}  // namespace game
