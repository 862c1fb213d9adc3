/*
 * Builds triangle soups from simple shapes and computes a hash of the result. Each shape appends
 * its vertices and offsets its indices by the vertex count found beforehand, so shapes can be
 * added in any sequence to one soup. hashGeometry reads the finished arrays as raw bytes, so the
 * same shapes added in another order usually give another hash.
 */
#include "platform/nav/NavGeometry.h"

#include <cstring>

namespace nav {

namespace {

// Takes the corners in order around the face and splits it along a-c. With 8 vertices already
// present, the indices are 8, 9, 10 and 8, 10, 11.
void addQuad(TriangleSoup& s, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
             const glm::vec3& d) {
    const auto base = static_cast<uint32_t>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), {a, b, c, d});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Takes the running hash as input, so several blocks can be chained; a block of size 0 returns it
// unchanged.
uint64_t fnv1a(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// Recast judges walkability by the face normal (b - a) x (c - a), so winding matters: every face
// below is wound so that its normal points out of the solid (up, for floors).
void TriangleSoup::addGround(float minX, float minZ, float maxX, float maxZ, float y) {
    // The edges (0, 0, dz) and (dx, 0, dz) give the normal (0, dz * dx, 0), which points up as
    // long as each min is below its max.
    addQuad(*this, {minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ});
}

void TriangleSoup::addBox(const glm::vec3& c, const glm::vec3& h) {
    const glm::vec3 lo = c - h, hi = c + h;
    // Top and bottom.
    addQuad(*this, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z});
    addQuad(*this, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});
    // Sides.
    addQuad(*this, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z});
    addQuad(*this, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z});
    addQuad(*this, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z});
    addQuad(*this, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
}

void TriangleSoup::addHeightField(const glm::vec3& origin, int columns, int rows, float spacing,
                                  std::span<const float> heights) {
    // Too few samples leave the soup unchanged; surplus ones are ignored.
    if (columns < 2 || rows < 2 || heights.size() < static_cast<size_t>(columns) * rows) return;
    const auto base = static_cast<uint32_t>(vertices.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            vertices.push_back(
                origin + glm::vec3(c * spacing, heights[static_cast<size_t>(r) * columns + c], r * spacing));
    // Neighbouring cells share vertices: 3 columns by 2 rows give 6 vertices, 2 cells and 12
    // indices, and at(2, 1) is base + 5.
    const auto at = [&](int c, int r) { return base + static_cast<uint32_t>(r * columns + c); };
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
            indices.insert(indices.end(), {at(c, r), at(c, r + 1), at(c + 1, r + 1), at(c, r),
                                           at(c + 1, r + 1), at(c + 1, r)});
}

uint64_t hashGeometry(const TriangleSoup& soup) {
    uint64_t h = 14695981039346656037ull;
    // Hashing the counts first marks where the vertices end and the indices begin.
    const uint64_t counts[2] = {soup.vertices.size(), soup.indices.size()};
    h = fnv1a(h, counts, sizeof counts);
    h = fnv1a(h, soup.vertices.data(), soup.vertices.size() * sizeof(glm::vec3));
    h = fnv1a(h, soup.indices.data(), soup.indices.size() * sizeof(uint32_t));
    return h;
}

}  // namespace nav
