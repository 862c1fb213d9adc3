// The answers of the promo feed and the country lookup, read as the loader reads them.
#include "FuzzSupport.h"
#include "services/GeoData.h"
#include "services/JsonDataClass.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    const std::string_view text = fuzz::asText(data, size);
    std::string err;
    game::JsonDataClass feed;
    if (!eng::recordFromJson(text, feed, err) && err.empty()) fuzz::broken("a refused feed without a reason");
    err.clear();
    game::GeoData country;
    if (!eng::recordFromJson(text, country, err) && err.empty()) fuzz::broken("a refused answer without a reason");
    (void)eng::recordToJson(feed);
    return 0;
}
