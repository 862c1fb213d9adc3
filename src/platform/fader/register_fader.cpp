/*
 * Makes FaderSettings known to the type registry under its string name.
 */
#include "platform/engine/Reflection.h"
#include "platform/fader/Fader.h"

namespace fader {

void registerTypes() {
    eng::TypeRegistry::instance().add<FaderSettings>("FaderSettings");
}

}  // namespace fader
