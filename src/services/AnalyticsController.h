#pragma once
// The analytics reporter: the one place where the game talks to its two analytics packages. It
// starts the analytics package on its first frame once the package's dependencies are confirmed,
// reports every paid ad impression as two events, and offers SendEvent for named game events.
//
// The first instance of a run is kept in `singleton` and survives scene changes; a later copy
// destroys its object.
#include <string>

#include "platform/engine/Engine.h"
#include "services/AdRevenueEvent.h"
#include "services/SendDataPare.h"

namespace analytics {
class Analytics;
}

namespace game {

class AnalyticsController : public eng::Component {
public:
    static inline eng::RunInstance<AnalyticsController> singleton;  // the ad service reports through it

    static void bind(eng::Binder<AnalyticsController>& b);
    void awake() override;
    void start() override;

    void HandleAdRevenueEvent(const AdRevenueEvent& e);
    void SendEvent(const std::string& eventText);
    void SendEvent(const std::string& eventText, const SendDataPare& pare);

private:
    // Every " " becomes "_"; tabs and everything else stay.
    static std::string RemoveSpaces(const std::string& str);

    analytics::Analytics* app = nullptr;  // the package's application object; not consulted
};

}  // namespace game
