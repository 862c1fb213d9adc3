#pragma once
// The country lookup's answer; of its keys only "geoplugin_countryCode" is used.
#include <string>

#include "platform/engine/Reflection.h"

namespace game {

struct GeoData {
    std::string geoplugin_countryCode;  // ISO 3166-1 alpha-2, as sent (case included)

    static void bind(eng::RecordBinder<GeoData>& b) {
        b.field("geoplugin_countryCode", &GeoData::geoplugin_countryCode);
    }
};

}  // namespace game
