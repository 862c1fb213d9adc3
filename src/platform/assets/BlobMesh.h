#pragma once
// Smooth organic meshes from a few blended shapes: each shape is a signed distance, the shapes
// melt into each other over their "blend" distance, and the surface is meshed once, when the
// model is built, with normals taken from the distance field (smooth, no facets at the seams).
//
//   { "cell": 0.03,                                 grid spacing in metres (optional)
//     "blobs": [
//       { "ellipsoid": [0, 1.0, 0], "radii": [0.25, 0.3, 0.6], "rotation": [0, 0, 0] },
//       { "capsule": [[0, 1.2, 0.5], [0, 1.6, 0.9]], "radius": [0.12, 0.08], "blend": 0.08 },
//       { "box": [0, 0, 0], "size": [0.1, 0.05, 0.1], "round": 0.01, "rotation": [0, 0, 0] } ] }
//
// A capsule tapers from its first radius to its second (one number: the same at both ends), so
// limbs, necks, horns and trunks are each one shape. "blend" (metres, default 0) is how far a shape
// melts into what comes before it; "carve": true cuts it away instead (a mouth, an eye socket).
// Texture coordinates are a side projection: u runs along +Z, v from the top (0) to the bottom (1)
// of the mesh, so a coat texture's upper rows colour the back and its lower rows the belly.
#include <string>

#include "platform/assets/Mesh.h"

namespace assets {

// Largest grid side of one blob mesh: the recipe is data, and a tiny cell must not ask for millions
// of samples.
inline constexpr int kMaxBlobGrid = 160;
// Changes whenever the mesher's output for the same recipe changes, so cached meshes are rebuilt.
inline constexpr uint32_t kBlobMeshFormat = 1;

// Meshes `desc` into `out` (vertices, triangles, bounds). False with `err` naming the blob and the
// key on a bad description; `out` is left untouched then.
bool buildBlobMesh(const eng::Json& desc, const std::string& name, Mesh& out, std::string& err);

}  // namespace assets
