/*
 * Builds a set-up error line by climbing from the component's object to its root, and logs it;
 * ReportOnce remembers the texts already told, so a step repeated every frame logs each one once.
 */
#include "platform/engine/SetupError.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace eng {

std::string setupErrorText(const Component& c, std::string_view what) {
    std::string path = c.gameObject().name();
    // Ancestors are put in front while climbing, so "Rocket" becomes "Level/Rocket" with the root
    // first.
    for (const GameObject* o = c.gameObject().parentObject(); o; o = o->parentObject())
        path = o->name() + "/" + path;
    std::string line = c.typeInfo().name;
    line += " on \"";
    line += path;
    line += "\": ";
    line += what;
    return line;
}

void setupError(const Component& c, std::string_view what) {
    Log::error(setupErrorText(c, what));
}

bool ReportOnce::told(std::string_view key) const {
    return std::find(told_.begin(), told_.end(), key) != told_.end();
}

bool ReportOnce::first(std::string_view key) {
    if (told(key)) return false;
    told_.emplace_back(key);
    return true;
}

bool ReportOnce::setupError(const Component& c, std::string_view what) {
    // The text alone is the key: the same words for another component are not logged again.
    if (first(what)) eng::setupError(c, what);
    return false;
}

}  // namespace eng
