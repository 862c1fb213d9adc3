// Recast build of a tiled nav mesh. Each tile is voxelised on its own (with a border so that tiles
// meet cleanly), which keeps memory bounded for a large level and lets tiles build in parallel.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/nav/NavMesh.h"

namespace nav {

namespace {

// Polygon flag every walkable polygon carries; Detour's default filter passes any non-zero flag.
constexpr unsigned short kWalkFlag = 1;
// Recast's walkable area id is replaced by this one before the tile data is made.
constexpr unsigned char kGroundArea = 0;
// Detour poly refs are 32 bits here: tile and polygon indices share 22 of them, the salt the rest.
constexpr int kRefIndexBits = 22;

// Keeps Recast's error lines (they explain a failed step) and drops the chatter.
class BuildContext : public rcContext {
public:
    // Logging must stay on for doLog to be called; the timers are not needed.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    // Keeps the first error only, as later ones tend to follow from it.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

// One deleter with an overload per Recast type, so that the early returns in buildTile free
// whatever exists by then.
struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

// The smallest number of bits that can count v values: 1 gives 0, 5 gives 3, 8 gives 3. The caller
// caps v at 1 << 20, which keeps the shift in range.
int ilog2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// Input and result of one tile. A worker writes only to the job it took, so jobs need no lock.
// Null data with an empty error means that nothing there is walkable.
struct TileJob {
    int x = 0, y = 0;
    std::vector<int> tris;  // indices into the soup, three per triangle
    // One per triangle, in the order of tris; both lists must grow together.
    std::vector<unsigned char> areas;
    unsigned char* data = nullptr;  // dtAlloc'd tile data; null for an empty tile
    int size = 0;
    std::string error;
};

// Shared by all workers and not changed while they run. It borrows the vertices and settings from
// the caller of build, which waits for the workers before returning.
struct BuildInput {
    const float* verts = nullptr;
    int vertCount = 0;
    rcConfig base{};
    float bmin[3]{}, bmax[3]{};
    // Side of a tile in world units: 128 voxels of 0.3 make 38.4.
    float tileWorld = 0;
    const NavMeshSettings* settings = nullptr;
    int maxPolys = 0;
};

std::string fail(BuildContext& ctx, const char* step) {
    return ctx.firstError.empty() ? fmt::format("{} failed", step)
                                  : fmt::format("{} failed: {}", step, ctx.firstError);
}

// Runs one tile through Recast: triangles become voxel spans, then regions, contours, polygons and
// a height detail mesh, and at last Detour data in job.data. It may run on any worker thread, so
// failures are left in job.error for build to report.
void buildTile(const BuildInput& in, TileJob& job) {
    BuildContext ctx;
    rcConfig cfg = in.base;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The box is the tile plus the border on each side. With the default settings the border is 5
    // voxels or 1.5 units, so tile 1 spans 36.9 to 78.3 from the origin: 41.4 units, which is the
    // 138 voxels of cfg.width. The tile's y runs along world Z.
    cfg.bmin[0] = in.bmin[0] + static_cast<float>(job.x) * in.tileWorld - border;
    cfg.bmin[1] = in.bmin[1];
    cfg.bmin[2] = in.bmin[2] + static_cast<float>(job.y) * in.tileWorld - border;
    cfg.bmax[0] = in.bmin[0] + static_cast<float>(job.x + 1) * in.tileWorld + border;
    cfg.bmax[1] = in.bmax[1];
    cfg.bmax[2] = in.bmin[2] + static_cast<float>(job.y + 1) * in.tileWorld + border;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        job.error = fail(ctx, "heightfield");
        return;
    }
    const int triCount = static_cast<int>(job.tris.size() / 3);
    if (!rcRasterizeTriangles(&ctx, in.verts, in.vertCount, job.tris.data(), job.areas.data(), triCount,
                              *solid, cfg.walkableClimb)) {
        job.error = fail(ctx, "rasterising");
        return;
    }
    // Swapping with an empty vector really releases the memory, where clear() would keep it until
    // all tiles are done.
    std::vector<int>().swap(job.tris);
    std::vector<unsigned char>().swap(job.areas);

    // This filter makes low obstacles walkable again and would undo the ledge filter's work, so it
    // has to run before it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        job.error = fail(ctx, "compact heightfield");
        return;
    }
    solid.reset();
    // Shrinks the walkable area by the agent's radius, so that a path can treat the agent as a
    // point. It must precede the regions, which are grown from what is left.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        job.error = fail(ctx, "erosion");
        return;
    }
    // The regions are grown from the distance field, so it comes first. Passing the border size
    // keeps the padding out of the regions, and so out of the polygons.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        job.error = fail(ctx, "regions");
        return;
    }
    RcPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        job.error = fail(ctx, "contours");
        return;
    }
    if (contours->nconts == 0) return;  // nothing walkable in this tile

    RcPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        job.error = fail(ctx, "polygon mesh");
        return;
    }
    RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        job.error = fail(ctx, "detail mesh");
        return;
    }
    if (poly->npolys == 0) return;
    // Vertex indices are 16 bits wide and 0xffff marks an unused one.
    if (poly->nverts >= 0xffff) {
        job.error = "a tile has too many vertices; use a smaller tile size";
        return;
    }
    // A polygon's index must fit the bits the reference leaves after the tile index.
    if (poly->npolys > in.maxPolys) {
        job.error = fmt::format(
            "a tile has {} polygons, more than the {} each tile may hold in this grid; change tileSize",
            poly->npolys, in.maxPolys);
        return;
    }
    for (int i = 0; i < poly->npolys; ++i) {
        if (poly->areas[i] == RC_WALKABLE_AREA) {
            poly->areas[i] = kGroundArea;
            poly->flags[i] = kWalkFlag;
        } else {
            // Without a flag the default filter passes over the polygon.
            poly->flags[i] = 0;
        }
    }

    dtNavMeshCreateParams params;
    // Zeroing also leaves out the optional parts, such as off-mesh connections.
    std::memset(&params, 0, sizeof params);
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    params.walkableHeight = in.settings->agentHeight;
    params.walkableRadius = in.settings->agentRadius;
    params.walkableClimb = in.settings->agentMaxClimb;
    params.tileX = job.x;
    params.tileY = job.y;
    params.tileLayer = 0;
    // Recast has already taken the border off these bounds. Using cfg.bmin instead would shift the
    // tile by the border's width.
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &job.data, &job.size)) {
        job.error = "Detour tile data could not be created";
        job.data = nullptr;
    }
}

// Recast and Detour index by int and do not check for bad values, so the limits are enforced here.
std::string validateGeometry(const TriangleSoup& g) {
    if (g.indices.empty()) return "there are no triangles";
    if (g.indices.size() % 3 != 0) return "the index count is not a multiple of three";
    // Divided by three because the coordinates are addressed as one float array with int offsets.
    if (g.vertices.size() > static_cast<size_t>(INT32_MAX / 3)) return "there are too many vertices";
    if (g.indices.size() > static_cast<size_t>(INT32_MAX)) return "there are too many triangles";
    for (const glm::vec3& v : g.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a vertex is not finite";
    // This also refuses an empty vertex list, since there are indices by now and none can be in
    // range. build relies on it when it takes the address of the first vertex.
    for (uint32_t i : g.indices)
        if (i >= g.vertices.size()) return fmt::format("index {} is out of range", i);
    return {};
}

}  // namespace

// Checks the input, lays a tile grid over the level, hands each tile its triangles, builds the
// tiles on worker threads and then joins them into one Detour mesh on the calling thread.
std::unique_ptr<NavMesh> NavMesh::build(const TriangleSoup& geometry, const NavMeshSettings& s,
                                        std::string& error) {
    // An empty error means success so far in the joining steps below, so text left by the caller
    // would make them fail.
    error.clear();
    if (std::string e = validateSettings(s); !e.empty()) {
        error = "bad settings: " + e;
        return nullptr;
    }
    if (std::string e = validateGeometry(geometry); !e.empty()) {
        error = "bad geometry: " + e;
        return nullptr;
    }

    BuildInput in;
    in.settings = &s;
    in.verts = &geometry.vertices[0].x;
    in.vertCount = static_cast<int>(geometry.vertices.size());
    rcCalcBounds(in.verts, in.vertCount, in.bmin, in.bmax);
    in.bmax[1] += s.cellHeight;  // a perfectly flat level would otherwise have no height to voxelise

    rcConfig& c = in.base;
    std::memset(&c, 0, sizeof c);
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes to the strict side: height and radius up, climb down. A radius of 0.5 at 0.3
    // per voxel is 1.67, so 2; a climb of 0.5 at 0.2 is 2.5, so 2.
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    c.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square and Recast wants its area: 8 becomes 64 voxels.
    c.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    c.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    c.maxVertsPerPoly = s.vertsPerPoly;
    c.tileSize = s.tileSize;
    // Erosion reaches walkableRadius voxels in from the edge of the padded box; the extra three
    // keep that edge effect clear of the tile itself.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    c.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    c.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    in.tileWorld = static_cast<float>(c.tileSize) * c.cs;

    int gridW = 0, gridH = 0;
    rcCalcGridSize(in.bmin, in.bmax, c.cs, &gridW, &gridH);
    // Rounds up so that the last, partly filled tile is included: 300 voxels at 128 per tile give
    // 427 / 128 = 3.
    const int tilesX = std::max(1, (gridW + c.tileSize - 1) / c.tileSize);
    const int tilesZ = std::max(1, (gridH + c.tileSize - 1) / c.tileSize);
    const long long tileTotal = static_cast<long long>(tilesX) * tilesZ;
    const int tileBits = ilog2Ceil(static_cast<unsigned>(std::min<long long>(tileTotal, 1 << 20)));
    // At least 8 bits must remain for polygons, so the tile index may take 14, which is 16384
    // tiles.
    if (tileTotal > (1 << 16) || kRefIndexBits - tileBits < 8) {
        error = fmt::format("the level needs {} x {} tiles, too many; use a larger tile or cell size", tilesX,
                            tilesZ);
        return nullptr;
    }
    // What the tile index does not use goes to polygons: 100 tiles need 7 bits, leaving 15, so
    // 32768 polygons per tile.
    in.maxPolys = 1 << (kRefIndexBits - tileBits);

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    // The same origin and tile size as in buildTile, so Detour's own grid look-up lands on the
    // right tile.
    rcVcopy(params.orig, in.bmin);
    params.tileWidth = in.tileWorld;
    params.tileHeight = in.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = in.maxPolys;

    // Areas are judged once per triangle, then each tile gets the triangles its bounds touch.
    const int triCount = static_cast<int>(geometry.triangleCount());
    // Reading the indices as signed is harmless, because validateGeometry has bounded each by the
    // vertex count.
    const int* tris = reinterpret_cast<const int*>(geometry.indices.data());
    // Triangles too steep to walk keep area 0. They still go to the tiles, since they block space
    // and limit head room.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), 0);
    {
        BuildContext ctx;
        rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, in.verts, in.vertCount, tris, triCount,
                                areas.data());
    }
    // Sized once and not resized later, so workers can hold references into it.
    std::vector<TileJob> jobs(static_cast<size_t>(tileTotal));
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) {
            jobs[static_cast<size_t>(z * tilesX + x)].x = x;
            jobs[static_cast<size_t>(z * tilesX + x)].y = z;
        }
    const float border = static_cast<float>(c.borderSize) * c.cs;
    for (int t = 0; t < triCount; ++t) {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& v = geometry.vertices[geometry.indices[static_cast<size_t>(t) * 3 + k]];
            lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
            lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
        }
        const auto cell = [&](float v, float origin, int count) {
            // The clamp takes in the parts outside the grid, such as a border reaching below the
            // origin.
            return std::clamp(static_cast<int>(std::floor((v - origin) / in.tileWorld)), 0, count - 1);
        };
        // Widened by the border because a tile also voxelises its padding. With tiles of 38.4 and
        // a border of 1.5, a triangle from 39 to 40 lies in tile 1 but covers 37.5 to 41.5 here,
        // so tile 0 gets it too.
        const int x0 = cell(lo[0] - border, in.bmin[0], tilesX),
                  x1 = cell(hi[0] + border, in.bmin[0], tilesX);
        const int z0 = cell(lo[1] - border, in.bmin[2], tilesZ),
                  z1 = cell(hi[1] + border, in.bmin[2], tilesZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                TileJob& job = jobs[static_cast<size_t>(z * tilesX + x)];
                job.tris.insert(job.tris.end(), tris + t * 3, tris + t * 3 + 3);
                job.areas.push_back(areas[static_cast<size_t>(t)]);
            }
    }

    int threads = s.buildThreads;
    // hardware_concurrency may return 0 when it cannot tell, which the clamp turns into 1.
    if (threads == 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    threads = static_cast<int>(std::min<long long>(threads, tileTotal));
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        // The atomic counter gives each index to one worker, and a thread that finishes early
        // simply takes the next tile. Tiles without triangles are skipped and stay empty.
        for (size_t i = next++; i < jobs.size(); i = next++)
            if (!jobs[i].tris.empty()) buildTile(in, jobs[i]);
    };
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
        // After the joins the results can be read without a lock.
        for (std::thread& t : pool) t.join();
    }

    // Tiles go into the mesh in grid order whatever the thread count, so a bake is reproducible.
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = s;
    // The thread count does not shape the result, so it is not kept.
    mesh->settings_.buildThreads = 0;
    mesh->sourceHash_ = hashGeometry(geometry);
    dtNavMesh* detour = dtAllocNavMesh();
    if (!detour) {
        error = "out of memory";
    } else if (mesh->attach(detour, error) && dtStatusFailed(detour->init(&params))) {
        error = "the Detour mesh could not be initialised";
    }
    bool added = false;
    // The loop runs to its end even after an error, because the remaining tile data still has to
    // be freed. The first error in grid order is the one reported.
    for (TileJob& job : jobs) {
        if (error.empty() && !job.error.empty())
            error = fmt::format("tile ({}, {}): {}", job.x, job.y, job.error);
        if (!job.data) continue;
        // Once there is an error addTile is not called, which also covers a null detour.
        if (error.empty() &&
            dtStatusFailed(detour->addTile(job.data, job.size, DT_TILE_FREE_DATA, 0, nullptr)))
            error = fmt::format("tile ({}, {}) could not be added", job.x, job.y);
        // addTile takes the data over only when it succeeds, so a refused block is freed here.
        if (error.empty())
            added = true;  // the mesh owns the data now
        else
            dtFree(job.data);
        job.data = nullptr;
    }
    if (error.empty() && !added) error = "nothing in the geometry is walkable";
    // Dropping mesh also frees the Detour mesh and the tiles already added to it.
    if (!error.empty()) return nullptr;
    return mesh;
}

}  // namespace nav
