#pragma once
// Walkable input for the nav mesh builder: a plain triangle soup (positions + index triples),
// with a few helpers for the shapes scenes are made of (ground quads, boxes, height fields).
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace nav {

struct TriangleSoup {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle; (b - a) x (c - a) points out of the walkable side

    // Flat rectangle at height y spanning [min.x, max.x] x [min.z, max.z].
    void addGround(float minX, float minZ, float maxX, float maxZ, float y = 0.0f);
    // Axis-aligned box (all six faces), e.g. a rock or a building the agents walk around.
    void addBox(const glm::vec3& center, const glm::vec3& halfExtents);
    // Regular grid of heights: heights[row * columns + column], row along +Z, column along +X,
    // the first sample at `origin`. Needs at least 2 x 2 samples.
    void addHeightField(const glm::vec3& origin, int columns, int rows, float spacing,
                        std::span<const float> heights);

    size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return indices.empty(); }
};

// 64-bit FNV-1a over the vertices and indices: identifies the geometry a baked file was made from.
uint64_t hashGeometry(const TriangleSoup& soup);

}  // namespace nav
