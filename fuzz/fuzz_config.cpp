// The installation settings file (config.json, --config).
#include "FuzzSupport.h"
#include "platform/engine/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    eng::Config config;
    config.loadText(fuzz::asText(data, size), "config.json");
    // What the web and ad layers read back from it.
    for (const auto& [key, value] : config.values()) {
        (void)config.getNumber(key, 1.0);
        (void)config.getBool(key, false);
    }
    return 0;
}
