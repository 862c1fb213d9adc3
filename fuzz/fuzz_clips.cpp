// The sound clip list (assets/audio/clips.json), whose entries are synthesised when read.
#include "FuzzSupport.h"
#include "platform/audio/ClipLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    audio::ClipLibrary library;
    eng::LogCapture log;
    const bool ok = library.loadText(fuzz::asText(data, size), "clips.json");
    if (!ok && log.lines().size() != 1) fuzz::broken("a refused clip list must say so in exactly one line");
    if (!ok && library.size() != 0) fuzz::broken("a refused clip list was half taken");
    return 0;
}
