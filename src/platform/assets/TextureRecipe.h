#pragma once
// Texture recipes: a texture described in a few lines of JSON and generated into pixels.
//
//   { "type": "grass", "size": [128, 128], "seed": 3 }
//   { "type": "gradient", "size": [4, 256], "from": "#3a6fb0", "to": "#cfe3f5", "direction": "vertical" }
//   { "type": "solid", "size": [64, 64], "color": [0, 0, 0, 0],
//     "shapes": [ { "circle": [32, 32, 28], "color": "#f2c230" },
//                 { "circle": [32, 32, 22], "stroke": 3, "color": "#c99a10" } ] }
//
// Types and their keys (colours as [r, g, b(, a)] in 0..1 or "#rrggbb(aa)"; every key but "type"
// and "size" is optional):
//   solid       color
//   gradient    from, to, direction ("vertical" top to bottom, "horizontal", "radial" centre out)
//   checker     a, b, cell (pixels)
//   noise       a, b, scale (pixels per base cell), octaves, seed
//   stripes     a, b, width (pixels), angle (degrees; 0 = vertical stripes)
//   camouflage  colors (2 to 6), scale, seed
//   wood        light, dark, rings (across the width), seed
//   fur         base, tip, seed
//   coat        base, back, belly, tip, bellyLine (0..1 down the image), seed: an animal's coat
//               for a side projection, the spine along the top row and the belly along the bottom
//   grass       light, dark, seed
//   sand        light, dark, seed
//   snow        light, shadow, seed
// Any recipe may add "shapes", drawn in order over the base with anti-aliased edges; positions
// and sizes in pixels, angles in degrees clockwise from the +x axis (the image's y runs down):
//   {"circle": [cx, cy, r]}                        a disc, or a ring with "stroke": width
//   {"rect": [x, y, w, h], "radius": r}            a (rounded) box, or its outline with "stroke"
//   {"line": [x1, y1, x2, y2], "width": w}         a segment with round ends
//   {"arc": [cx, cy, r], "from": a, "to": b, "width": w, "fade": true}
//                                                  part of a ring; "fade" ramps alpha from 0 to
//                                                  the colour's alpha along it (a spinner)
//   {"polygon": [[x, y], ...]}                     a filled polygon (3 or more points)
// Each shape has "color" (default white); "replace": true paints that colour, alpha included,
// instead of blending over (to cut a transparent hole, as in the scope).
#include <string>

#include "platform/assets/Texture.h"
#include "platform/engine/Reflection.h"

namespace assets {

// Largest side of a generated texture: recipes are data, and a typo must not ask for gigabytes.
inline constexpr int kMaxTextureSide = 4096;
// Changes whenever a recipe makes other pixels than before (cached pixels are then made again).
inline constexpr uint32_t kTextureFormat = 2;

// Fills `out` (name, size, pixels) from the recipe. On a bad recipe returns false with `err`
// naming the key, and leaves `out` untouched. Without `pixels` only the name and size are set
// (and only the type, keys and size checked): a run that draws nothing needs no more.
bool buildTexture(const eng::Json& recipe, const std::string& name, Texture& out, std::string& err,
                  bool pixels = true);

// Reads a colour value as scene files write them.
bool readColor(const eng::Json& j, eng::Color& out, std::string& err);

}  // namespace assets
