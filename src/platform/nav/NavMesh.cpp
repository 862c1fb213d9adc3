/*
 * Owns one Detour mesh with its query and answers point look-ups, path searches and counts on it.
 * A mesh comes from loadOrBuild, which takes the baked file if it matches the geometry and
 * settings and otherwise builds and saves. The look-ups go through query_ and filter_, so attach
 * has to succeed before they are used. findPath snaps both ends with nearestPolygon, asks Detour
 * for the chain of polygons between them, then pulls that chain tight into corner points.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace nav {

namespace {
// Node pool of the mesh's own query; it serves point look-ups and straight-path measuring only.
constexpr int kQueryNodes = 2048;
}  // namespace

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {}

// The query keeps a pointer to the mesh, so it goes first. Both free functions accept null, which
// covers a mesh whose attach failed or never ran.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// The pointer is stored before anything can fail, so the destructor frees the mesh even when this
// returns false and the caller must not free it again.
bool NavMesh::attach(dtNavMesh* mesh, std::string& error) {
    mesh_ = mesh;
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        error = "could not create the nav mesh query";
        return false;
    }
    return true;
}

std::string validateSettings(const NavMeshSettings& s) {
    // The checks are written as !(x > 0) rather than x <= 0 because every comparison with NaN is
    // false: this way NaN is refused too.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return "cell size and cell height must be positive";
    if (!(s.agentRadius >= 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentMaxClimb >= 0.0f))
        return "agent radius and climb must not be negative and agent height must be positive";
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f)) return "max slope must be in [0, 90) degrees";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must be 16..1024 voxels";
    if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON)
        return "vertices per polygon must be 3..6";
    if (!(s.regionMinSize >= 0.0f) || !(s.regionMergeSize >= 0.0f) || !(s.edgeMaxLength >= 0.0f) ||
        !(s.edgeMaxError >= 0.0f) || !(s.detailSampleDistance >= 0.0f) || !(s.detailSampleMaxError >= 0.0f))
        return "region, edge and detail settings must not be negative";
    if (s.buildThreads < 0) return "build threads must not be negative";
    // Span heights are stored in 13 bits of cells; keep agents well inside that.
    if (s.agentHeight / s.cellHeight > 1000.0f) return "agent height is too large for the cell height";
    return {};
}

std::unique_ptr<NavMesh> NavMesh::loadOrBuild(const std::filesystem::path& path, const TriangleSoup& geometry,
                                              const NavMeshSettings& settings) {
    std::string error;
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as absent
    // and leads to a build.
    if (std::filesystem::exists(path, ec)) {
        auto mesh = load(path, error);
        // A file that loads but does not match is dropped here and later overwritten by the new
        // bake.
        if (mesh && mesh->bakedFrom(geometry, settings)) return mesh;
        if (mesh) error = "it was baked from other geometry or settings";
        eng::Log::error(
            fmt::format("Nav mesh file {} refused ({}); building it again", path.string(), error));
    }
    auto mesh = build(geometry, settings, error);
    if (!mesh) {
        eng::Log::error(fmt::format("Nav mesh build failed: {}", error));
        return nullptr;
    }
    // A failed save costs only the next start a rebuild; the mesh in memory is still returned.
    if (!mesh->save(path, error)) eng::Log::error(fmt::format("Nav mesh not baked: {}", error));
    return mesh;
}

bool NavMesh::bakedFrom(const TriangleSoup& geometry, const NavMeshSettings& settings) const {
    NavMeshSettings wanted = settings;
    wanted.buildThreads = settings_.buildThreads;
    // The settings are compared first, so the whole geometry is hashed only when they agree.
    return settings_ == wanted && sourceHash_ == hashGeometry(geometry);
}

uint64_t NavMesh::nearestPolygon(const glm::vec3& point, const glm::vec3& halfExtents,
                                 glm::vec3& nearest) const {
    static_assert(sizeof(dtPolyRef) <= sizeof(uint64_t));
    dtPolyRef ref = 0;
    float found[3];
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Finding nothing is a success with ref 0 in Detour, and found is then left unset, so ref must
    // be tested before found is read.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, filter_.get(), &ref, found)) || ref == 0)
        return 0;
    // Detour clamps the search box into each tile's bounds, so a box wholly above or below a tile
    // still finds its polygons; keep to the box that was asked for.
    constexpr float slack = 1e-3f;
    // The slack absorbs rounding at the box faces. With a half extent of 2, a point 2.0005 away
    // passes and one 2.01 away is refused.
    for (int i = 0; i < 3; ++i)
        if (std::abs(found[i] - center[i]) > extents[i] + slack) return 0;
    nearest = glm::vec3(found[0], found[1], found[2]);
    return ref;
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& point, const glm::vec3& halfExtents) const {
    glm::vec3 nearest;
    if (nearestPolygon(point, halfExtents, nearest) == 0) return std::nullopt;
    return nearest;
}

std::vector<glm::vec3> NavMesh::findPath(const glm::vec3& from, const glm::vec3& to,
                                         const glm::vec3& halfExtents) const {
    glm::vec3 start, end;
    const dtPolyRef startRef = nearestPolygon(from, halfExtents, start);
    const dtPolyRef endRef = nearestPolygon(to, halfExtents, end);
    if (startRef == 0 || endRef == 0) return {};
    constexpr int kMaxPolys = 256;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    // Detour reads and writes positions as three consecutive floats, hence the address of x. A
    // chain longer than kMaxPolys is cut, not failed, and is then treated like any partial path
    // below.
    if (dtStatusFailed(query_->findPath(startRef, endRef, &start.x, &end.x, filter_.get(), polys, &polyCount,
                                        kMaxPolys)) ||
        polyCount == 0)
        return {};
    // A partial path ends on its last polygon: walk to the point there nearest the goal.
    glm::vec3 goal = end;
    if (polys[polyCount - 1] != endRef)
        query_->closestPointOnPoly(polys[polyCount - 1], &end.x, &goal.x, nullptr);
    constexpr int kMaxCorners = 64;
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    // The null arguments skip the per-corner flags and polygon refs. At most kMaxCorners points
    // come back, the start included.
    if (dtStatusFailed(query_->findStraightPath(&start.x, &goal.x, polys, polyCount, corners, nullptr,
                                                nullptr, &cornerCount, kMaxCorners)))
        return {};
    std::vector<glm::vec3> path;
    path.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    return path;
}

int NavMesh::tileCount() const {
    // The const reference matters: Detour's non-const getTile is private, so calling it through
    // mesh_ would not compile.
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        // getMaxTiles counts slots, not tiles; a slot without a header is unused.
        if (t && t->header && t->dataSize > 0) ++n;
    }
    return n;
}

int NavMesh::polygonCount() const {
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        // Sums what the tile headers state, so polygons of all areas and flags are included.
        if (t && t->header && t->dataSize > 0) n += t->header->polyCount;
    }
    return n;
}

}  // namespace nav
