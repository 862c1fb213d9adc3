/*
 * Adds AudioSource to the engine's type registry under the name "AudioSource".
 */
#include "platform/audio/AudioSource.h"

namespace audio {

void registerTypes() { eng::TypeRegistry::instance().add<AudioSource>("AudioSource"); }

}  // namespace audio
