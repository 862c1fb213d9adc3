#pragma once
// Triangle meshes: the procedural primitives and height-field terrains.
//
// Primitive names and their shapes (all centred on the origin unless said):
//   "cube"      1 x 1 x 1
//   "sphere"    diameter 1
//   "capsule"   diameter 1, height 2, along Y
//   "cylinder"  diameter 1, height 2, along Y
//   "cone"      base diameter 1 at y = -0.5, apex at y = +0.5
//   "plane"     10 x 10 on XZ facing +Y (10 x 10 cells)
//   "quad"      1 x 1 on XY facing -Z (towards a camera that looks along +Z)
// The capitalised forms ("Cube", ...) name the same meshes.
//
// Triangles wind counter-clockwise around their outward normal (right-hand rule in these
// coordinates); texture coordinates run from the image's top-left corner.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace assets {

struct Vertex {
    eng::vec3 position;
    eng::vec3 normal;
    eng::vec2 uv;
};

struct Bounds {
    eng::vec3 min{0.0f};
    eng::vec3 max{0.0f};
    eng::vec3 center() const { return (min + max) * 0.5f; }
    eng::vec3 size() const { return max - min; }
    void include(const eng::vec3& p);
    bool empty = true;
};

// Heights sampled on a regular grid over a rectangle of the XZ plane centred on the origin.
// Physics and navigation read the same samples that the terrain mesh is built from.
struct HeightField {
    std::string name;
    int columns = 0;  // samples along X
    int rows = 0;     // samples along Z
    float sizeX = 0;  // world units covered along X
    float sizeZ = 0;
    std::vector<float> heights;  // rows * columns, row r at z = -sizeZ/2 + r * cellZ()

    float cellX() const { return columns > 1 ? sizeX / (columns - 1) : 0.0f; }
    float cellZ() const { return rows > 1 ? sizeZ / (rows - 1) : 0.0f; }
    float sample(int column, int row) const;  // clamped to the grid
    eng::vec3 samplePosition(int column, int row) const;
    // Bilinear height at a point of the XZ plane (clamped to the edge outside).
    float heightAt(float x, float z) const;
    eng::vec3 normalAt(float x, float z) const;
    float minHeight() const;
    float maxHeight() const;
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    Bounds bounds;
    std::shared_ptr<const HeightField> heightField;  // set for terrain meshes
    uint64_t version = 1;

    void computeBounds();
    size_t triangleCount() const { return indices.size() / 3; }
};

using MeshRef = std::shared_ptr<Mesh>;

// The primitive of that name, newly built; nullptr for an unknown name.
MeshRef makePrimitive(const std::string& name);
bool isPrimitiveName(const std::string& name);
const std::vector<std::string>& primitiveNames();

// A terrain description (from a model file's "terrain" object):
//   { "size": [200, 200], "resolution": [65, 65], "height": 6, "base": 0, "seed": 4,
//     "octaves": 4, "feature": 40,
//     "flat": [ { "center": [0, 0], "radius": 20, "falloff": 15, "height": 0 } ],
//     "uvScale": [1, 1] }
// "height" is the largest rise above "base", "feature" the size of the hills in world units,
// "flat" areas are levelled to their height (player start, camps) and blend back over
// "falloff". Samples: resolution columns x rows (2 to 1025 each).
bool buildHeightField(const eng::Json& desc, const std::string& name, HeightField& out, std::string& err);
// The terrain mesh of a height field: one vertex per sample, normals from the neighbours.
MeshRef makeTerrainMesh(std::shared_ptr<const HeightField> field, eng::vec2 uvScale = {1, 1});

}  // namespace assets

template <>
struct eng::AssetTraits<assets::Mesh> {
    static constexpr const char* kind = "mesh";
    static std::shared_ptr<assets::Mesh> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::Mesh& m) { return m.name; }
};

template <>
struct eng::AssetTraits<assets::HeightField> {
    static constexpr const char* kind = "height field";
    static std::shared_ptr<assets::HeightField> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::HeightField& h) { return h.name; }
};
