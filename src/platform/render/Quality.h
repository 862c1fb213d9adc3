#pragma once
// The graphics quality presets, chosen by the settings key "GraphicsQuality" (0 low, 1 medium,
// 2 high; medium when unset) or `--quality low|medium|high`. The window applies a change at once.
// Low fits a weak phone GPU: no shadows, no MSAA, grass only close by. Low and medium draw
// straight into the screen (tone-mapped in each shader); high adds the floating-point target with
// bloom and MSAA.
#include <string_view>

#include "platform/engine/Settings.h"

namespace render {

inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";

struct QualityPreset {
    int level = 1;
    int shadowCascades = 1;     // 0: no sun shadows
    int shadowMapSize = 1024;   // texels per side of each cascade
    float shadowDistance = 45;  // metres of view that get shadows
    bool hdr = false;           // a floating-point target and a post pass (bloom, FXAA, MSAA)
    int msaaSamples = 0;        // with hdr; 0: none (FXAA instead where `fxaa`)
    bool fxaa = false;
    bool bloom = false;
    float grassDistance = 45;  // metres
};

// The preset of a level (clamped to 0..2).
QualityPreset qualityPreset(int level);
// The store's level, clamped; 1 when the key is unset or not a number.
int graphicsQuality(const eng::Settings& settings);
// "low", "medium", "high" (or 0, 1, 2) to a level; false for anything else.
bool parseQuality(std::string_view text, int& level);

}  // namespace render
