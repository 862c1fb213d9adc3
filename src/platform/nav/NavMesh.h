#pragma once
// The navigation mesh of a level: built with Recast from walkable triangles, baked to a binary
// file and loaded back. One mesh serves every agent of the level (see Crowd).
//
// A baked file carries its format and Detour versions, the build settings, a hash of the source
// geometry and a checksum of its tile data. Anything that does not fit (damaged, truncated, other
// version) is refused with an error text and never reaches Detour, which trusts its input blindly;
// the caller then builds from geometry instead (loadOrBuild does exactly that).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/NavGeometry.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace nav {

// Build settings. Sizes in world units unless noted; voxel counts are derived from cellSize.
struct NavMeshSettings {
    float cellSize = 0.3f;              // voxel size on X/Z; smaller follows edges closer, builds slower
    float cellHeight = 0.2f;            // voxel size on Y
    float agentRadius = 0.5f;           // walls and obstacles are kept this far from the mesh edge
    float agentHeight = 2.0f;           // minimum head room
    float agentMaxClimb = 0.4f;         // highest step walked up or down
    float agentMaxSlope = 45.0f;        // degrees; steeper triangles are not walkable
    int tileSize = 128;                 // voxels per tile side; large levels are split into tiles
    float regionMinSize = 8.0f;         // voxels (side of a square); smaller islands are dropped
    float regionMergeSize = 20.0f;      // voxels (side of a square); smaller regions are merged
    float edgeMaxLength = 12.0f;        // longest polygon edge along the mesh border
    float edgeMaxError = 1.3f;          // voxels the border may deviate from the voxel outline
    int vertsPerPoly = 6;               // 3..6
    float detailSampleDistance = 6.0f;  // voxels between height samples (0: no extra samples)
    float detailSampleMaxError = 1.0f;  // cell heights the detail mesh may deviate from the ground
    int buildThreads = 0;               // tiles built in parallel; 0 picks from the machine (at most 4)

    bool operator==(const NavMeshSettings&) const = default;
};

// Empty when the settings can be built with, else what is wrong with them.
std::string validateSettings(const NavMeshSettings& settings);

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from a triangle soup. On failure returns null and sets `error`.
    static std::unique_ptr<NavMesh> build(const TriangleSoup& geometry, const NavMeshSettings& settings,
                                          std::string& error);
    // Reads a baked file. On failure (missing, damaged, other version) returns null and sets `error`.
    static std::unique_ptr<NavMesh> load(const std::filesystem::path& path, std::string& error);
    // Writes the baked file atomically (temporary file, then rename). False and `error` on failure.
    bool save(const std::filesystem::path& path, std::string& error) const;

    // Loads `path` when it was baked from this geometry with these settings; otherwise logs why,
    // builds, and bakes the result to `path` for the next run. Null only when the build fails.
    static std::unique_ptr<NavMesh> loadOrBuild(const std::filesystem::path& path,
                                                const TriangleSoup& geometry,
                                                const NavMeshSettings& settings);

    // Nearest point on the mesh within the box of `halfExtents` around `point`.
    std::optional<glm::vec3> nearestPoint(const glm::vec3& point,
                                          const glm::vec3& halfExtents = glm::vec3(2.0f, 4.0f, 2.0f)) const;

    // The polygon under that point (0 if none) and the point itself, in `nearest`. Unlike Detour's
    // own search this never answers with a polygon outside the box.
    uint64_t nearestPolygon(const glm::vec3& point, const glm::vec3& halfExtents, glm::vec3& nearest) const;

    // The corners of the shortest way on the mesh from `from` to `to` (both looked up within
    // `halfExtents`), the start first and `to`'s nearest mesh point last; when `to` cannot be
    // reached, the way to the reachable point nearest it. Empty when either end is off the mesh.
    std::vector<glm::vec3> findPath(const glm::vec3& from, const glm::vec3& to,
                                    const glm::vec3& halfExtents = glm::vec3(4.0f, 8.0f, 4.0f)) const;

    const NavMeshSettings& settings() const { return settings_; }
    uint64_t sourceHash() const { return sourceHash_; }
    // Whether this mesh was made from `geometry` with `settings`; the thread count that built it
    // does not change what was built, so it does not count.
    bool bakedFrom(const TriangleSoup& geometry, const NavMeshSettings& settings) const;
    int tileCount() const;
    int polygonCount() const;

    // Detour objects, for Crowd and debug drawing.
    dtNavMesh& detour() { return *mesh_; }
    const dtNavMesh& detour() const { return *mesh_; }
    const dtNavMeshQuery& query() const { return *query_; }
    const dtQueryFilter& filter() const { return *filter_; }

private:
    NavMesh();
    bool attach(dtNavMesh* mesh, std::string& error);  // takes ownership, makes the query

    NavMeshSettings settings_;
    uint64_t sourceHash_ = 0;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
};

}  // namespace nav
