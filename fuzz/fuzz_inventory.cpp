// The local ad network's inventory (assets/ads/inventory.json).
#include "FuzzSupport.h"
#include "platform/ads/Inventory.h"

// A refusal must log one line, neither silent nor repeated. The capture opens before the parse to
// catch it; accepted input may log freely.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    eng::LogCapture log;
    const auto inventory = ads::parseInventory(fuzz::asText(data, size), "inventory.json");
    if (!inventory && log.lines().size() != 1) fuzz::broken("a refused inventory must say so in exactly one line");
    return 0;
}
