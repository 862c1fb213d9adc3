/*
 * Adds the service components to the shared type registry under texts equal to their class names;
 * a further component needs its own line here.
 */
#include "services/register_services.h"

#include "services/AdsInit.h"
#include "services/AnalyticsController.h"
#include "services/JsonLoader.h"
#include "services/NewPPController.h"
#include "services/RewardStarter.h"

namespace game {

void registerServices() {
    auto& r = eng::TypeRegistry::instance();
    r.add<AdsInit>("AdsInit");
    r.add<RewardStarter>("RewardStarter");
    r.add<AnalyticsController>("AnalyticsController");
    r.add<JsonLoader>("JsonLoader");
    r.add<NewPPController>("NewPPController");
}

}  // namespace game
