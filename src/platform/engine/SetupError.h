#pragma once
// The game's set-up error: a scene that leaves out what a component needs. One line names the
// component's type and its object's path, then what is missing, always in this form:
//
//   SlowMoRocket on "Level/Rocket": Cam2 is not set
//
// The step that needs the missing piece stops there and the game goes on.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;

// The line above, without logging it.
std::string setupErrorText(const Component& c, std::string_view what);
// Logs the line as an error.
void setupError(const Component& c, std::string_view what);

// For a step that runs every frame and finds the same piece missing every frame: each fault is
// told the first time only. One per component (or per whatever owns the faults).
class ReportOnce {
public:
    // True the first time `key` is seen.
    bool first(std::string_view key);
    // setupError(c, what) the first time `what` is seen; false either way, so a step can
    // `return report.setupError(*this, "...")`.
    bool setupError(const Component& c, std::string_view what);
    bool told(std::string_view key) const;

private:
    std::vector<std::string> told_;
};

}  // namespace eng
