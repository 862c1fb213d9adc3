/*
 * Turns a quality level, from the settings or from text, into the numbers the renderer works with;
 * levels outside 0 to 2 are clamped, while unknown text is refused.
 */
#include "platform/render/Quality.h"

#include <algorithm>

namespace render {

QualityPreset qualityPreset(int level) {
    QualityPreset q;
    q.level = std::clamp(level, 0, 2);
    switch (q.level) {
        case 0:
            q.shadowCascades = 0;
            q.grassDistance = 25;
            break;
        case 1:
            // Medium is the struct's own defaults, so changing a default there also changes what
            // low and high inherit.
            break;
        default:
            q.shadowCascades = 3;
            q.shadowMapSize = 2048;
            q.shadowDistance = 150;
            q.hdr = true;
            q.msaaSamples = 4;
            q.bloom = true;
            q.grassDistance = 70;
            break;
    }
    return q;
}

int graphicsQuality(const eng::Settings& settings) {
    return std::clamp(settings.getInt(kGraphicsQualityKey, 1), 0, 2);
}

// Matching is exact, so "High" fails; on failure level keeps its old value.
bool parseQuality(std::string_view text, int& level) {
    static constexpr std::string_view kNames[] = {"low", "medium", "high"};
    for (int i = 0; i < 3; ++i)
        if (text == kNames[i] || text == std::string_view("012").substr(static_cast<size_t>(i), 1)) {
            level = i;
            return true;
        }
    return false;
}

}  // namespace render
