// The baked nav mesh file.
//
//   header   magic "HUNTNAV1", format version, byte-order mark, Detour tile version, poly ref size,
//            build settings, source geometry hash, Detour mesh parameters, tile count,
//            payload size and checksum
//   payload  per tile: int32 size, then Detour's tile data as built
//
// The checksum covers the whole file but itself: the header before it, then the payload, so that
// no edited count gets past it. Before anything is allocated from the header, every count and
// size in it is checked against the file's length and the limits the builder keeps (at most 2^16
// tiles, 22 bits of tile and polygon index together).
//
// Detour reads tile data without any checks, so a load proves what Detour relies on before a tile
// is handed over: the checksum catches damage, the tile checks (sizes, indices, a proper polygon
// mesh) catch files that are consistent but wrong. Tiles with off-mesh connections are refused:
// the builder makes none.
#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/FileText.h"
#include "platform/nav/NavMesh.h"

namespace nav {

namespace {

constexpr char kMagic[8] = {'H', 'U', 'N', 'T', 'N', 'A', 'V', '1'};
constexpr uint32_t kFormatVersion = 2;
constexpr uint32_t kByteOrderMark = 0x01020304u;
// The shipped meshes are under half a megabyte; a level of the largest tile grid stays far below.
constexpr uint64_t kMaxFileSize = 64ull << 20;
// The builder's limits (NavMeshBuild.cpp): a file past them was not made by it.
constexpr int32_t kMaxTiles = 1 << 16;
constexpr int kRefIndexBits = 22;

constexpr uint64_t kChecksumStart = 14695981039346656037ull;

uint64_t checksum(const unsigned char* data, size_t size, uint64_t h = kChecksumStart) {
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

int log2Exact(int32_t v) {
    if (v <= 0 || (v & (v - 1)) != 0) return -1;
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

class Writer {
public:
    template <class T>
    void put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void putBytes(const unsigned char* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<unsigned char> bytes;
};

class Reader {
public:
    Reader(const unsigned char* data, size_t size) : p_(data), end_(data + size) {}
    template <class T>
    bool get(T& v) {
        if (static_cast<size_t>(end_ - p_) < sizeof(T)) return false;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    const unsigned char* here() const { return p_; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    void skip(size_t n) { p_ += n; }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Field by field, so that struct padding never reaches the file.
template <class IO, class S>
bool settingsFields(IO& io, S& s) {
    return io(s.cellSize) && io(s.cellHeight) && io(s.agentRadius) && io(s.agentHeight) &&
           io(s.agentMaxClimb) && io(s.agentMaxSlope) && io(s.tileSize) && io(s.regionMinSize) &&
           io(s.regionMergeSize) && io(s.edgeMaxLength) && io(s.edgeMaxError) && io(s.vertsPerPoly) &&
           io(s.detailSampleDistance) && io(s.detailSampleMaxError);
}

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A million units is far beyond any level; NaN fails the comparison too.
bool inRange3(const float* v) {
    constexpr float limit = 1e6f;
    return std::abs(v[0]) <= limit && std::abs(v[1]) <= limit && std::abs(v[2]) <= limit;
}

// Everything Detour will index in this tile must be inside the tile. Empty when it is.
std::string checkTile(const unsigned char* data, int size, int maxPolys) {
    if (size < static_cast<int>(sizeof(dtMeshHeader))) return "a tile is shorter than its header";
    const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
    if (h->magic != DT_NAVMESH_MAGIC) return "a tile has the wrong magic number";
    if (h->version != DT_NAVMESH_VERSION) return "a tile has another Detour version";
    const int counts[] = {h->polyCount,       h->vertCount,      h->maxLinkCount, h->detailMeshCount,
                          h->detailVertCount, h->detailTriCount, h->bvNodeCount,  h->offMeshConCount};
    for (int n : counts)
        if (n < 0 || n > (1 << 24)) return "a tile has an impossible element count";
    if (h->polyCount == 0 || h->polyCount > maxPolys) return "a tile has a wrong polygon count";
    // Detour writes links[maxLinkCount - 1] when it adds a tile.
    if (h->maxLinkCount < 1) return "a tile has no room for links";
    // Our builder makes none, and refusing them keeps the checks below simple.
    if (h->offMeshConCount != 0 || h->offMeshBase != h->polyCount) return "a tile has off-mesh connections";
    if (h->layer < 0 || !finite3(h->bmin) || !finite3(h->bmax) || !std::isfinite(h->walkableClimb) ||
        !(h->bvQuantFactor > 0.0f) || !std::isfinite(h->bvQuantFactor))
        return "a tile header is damaged";

    // Same layout as dtNavMesh::addTile expects.
    const long long expected =
        dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->vertCount) +
        dtAlign4(static_cast<int>(sizeof(dtPoly)) * h->polyCount) +
        static_cast<long long>(dtAlign4(static_cast<int>(sizeof(dtLink)) * h->maxLinkCount)) +
        dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h->detailMeshCount) +
        dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->detailVertCount) + dtAlign4(4 * h->detailTriCount) +
        dtAlign4(static_cast<int>(sizeof(dtBVNode)) * h->bvNodeCount) +
        dtAlign4(static_cast<int>(sizeof(dtOffMeshConnection)) * h->offMeshConCount);
    if (expected != size) return "a tile's size does not match its header";

    const unsigned char* p = data + dtAlign4(sizeof(dtMeshHeader));
    const auto* verts = reinterpret_cast<const float*>(p);
    p += dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->vertCount);
    const auto* polys = reinterpret_cast<const dtPoly*>(p);
    p += dtAlign4(static_cast<int>(sizeof(dtPoly)) * h->polyCount);
    p += dtAlign4(static_cast<int>(sizeof(dtLink)) * h->maxLinkCount);
    const auto* details = reinterpret_cast<const dtPolyDetail*>(p);
    p += dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h->detailMeshCount);
    const auto* detailVerts = reinterpret_cast<const float*>(p);
    p += dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->detailVertCount);
    const unsigned char* detailTris = p;
    p += dtAlign4(4 * h->detailTriCount);
    const auto* nodes = reinterpret_cast<const dtBVNode*>(p);

    // Bounded, so that Detour's squared distances stay finite (it picks "the nearest" edge with
    // a plain less-than and dereferences the winner).
    for (int i = 0; i < h->vertCount; ++i)
        if (!inRange3(verts + 3 * i)) return "a tile vertex is out of range";
    for (int i = 0; i < h->detailVertCount; ++i)
        if (!inRange3(detailVerts + 3 * i)) return "a detail vertex is out of range";
    for (int i = 0; i < h->polyCount; ++i) {
        const dtPoly& poly = polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND) return "a polygon has an unknown type";
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return "a polygon has a wrong vertex count";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h->vertCount) return "a polygon names a vertex outside its tile";
            const unsigned short n = poly.neis[j];
            if (n & DT_EXT_LINK) {
                if ((n & ~(DT_EXT_LINK | 0x7)) != 0) return "a polygon has a damaged portal edge";
            } else if (n > h->polyCount) {
                return "a polygon names a neighbour outside its tile";
            }
        }
        if (i >= h->detailMeshCount) return "a polygon has no detail mesh";
        const dtPolyDetail& d = details[i];
        if (static_cast<long long>(d.vertBase) + d.vertCount > h->detailVertCount ||
            static_cast<long long>(d.triBase) + d.triCount > h->detailTriCount)
            return "a detail mesh reaches outside its tile";
        // Detour's closest-point search walks the detail triangles' border edges and assumes
        // it finds one.
        bool border = false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = detailTris + 4 * (static_cast<size_t>(d.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= poly.vertCount + d.vertCount) return "a detail triangle names a missing vertex";
                if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) border = true;
            }
        }
        if (!border) return "a detail mesh has no border";
    }
    // Detour walks from polygon to polygon without a step limit (ray casts, path following), so the
    // polygons must form a proper mesh: convex, wound alike, and neighbours that agree on the edge
    // they share.
    int winding = 0;
    for (int i = 0; i < h->polyCount; ++i) {
        const dtPoly& poly = polys[i];
        const int n = poly.vertCount;
        for (int j = 0; j < n; ++j) {
            const float* a = verts + 3 * poly.verts[j];
            const float* b = verts + 3 * poly.verts[(j + 1) % n];
            const float* c = verts + 3 * poly.verts[(j + 2) % n];
            const float cross = (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
            const int sign = cross > 1e-6f ? 1 : cross < -1e-6f ? -1 : 0;
            if (sign == 0) continue;
            if (winding == 0) winding = sign;
            if (sign != winding) return "a polygon is not convex";
        }
        for (int j = 0; j < n; ++j) {
            const unsigned short nei = poly.neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK)) continue;
            const dtPoly& other = polys[nei - 1];
            const unsigned short va = poly.verts[j], vb = poly.verts[(j + 1) % n];
            bool agrees = false;
            for (int k = 0; k < other.vertCount && !agrees; ++k)
                agrees = other.verts[k] == vb && other.verts[(k + 1) % other.vertCount] == va &&
                         other.neis[k] == i + 1;
            if (!agrees) return "neighbouring polygons disagree on their shared edge";
        }
    }
    for (int i = 0; i < h->bvNodeCount; ++i) {
        const int n = nodes[i].i;
        if (n >= h->polyCount || (n < 0 && (n == INT32_MIN || -n > h->bvNodeCount - i)))
            return "a tile's search tree is damaged";
    }
    return {};
}

}  // namespace

bool NavMesh::save(const std::filesystem::path& path, std::string& error) const {
    const dtNavMesh& m = *mesh_;
    Writer payload;
    uint32_t tiles = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (!t || !t->header || t->dataSize <= 0) continue;
        payload.put(static_cast<int32_t>(t->dataSize));
        payload.putBytes(t->data, static_cast<size_t>(t->dataSize));
        ++tiles;
    }
    const dtNavMeshParams& params = *m.getParams();

    Writer out;
    out.putBytes(reinterpret_cast<const unsigned char*>(kMagic), sizeof kMagic);
    out.put(kFormatVersion);
    out.put(kByteOrderMark);
    out.put(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    out.put(static_cast<uint32_t>(sizeof(dtPolyRef)));
    const auto put = [&out](const auto& v) {
        out.put(v);
        return true;
    };
    settingsFields(put, settings_);
    out.put(sourceHash_);
    for (float v : params.orig) out.put(v);
    out.put(params.tileWidth);
    out.put(params.tileHeight);
    out.put(static_cast<int32_t>(params.maxTiles));
    out.put(static_cast<int32_t>(params.maxPolys));
    out.put(tiles);
    out.put(static_cast<uint64_t>(payload.bytes.size()));
    out.put(checksum(payload.bytes.data(), payload.bytes.size(), checksum(out.bytes.data(), out.bytes.size())));
    out.putBytes(payload.bytes.data(), payload.bytes.size());

    // A crash halfway leaves the old file (or none), never a torn one.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.bytes.data()),
                   static_cast<std::streamsize>(out.bytes.size()));
        file.flush();
        if (!file) {
            error = fmt::format("could not write {}", temp.string());
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = fmt::format("could not replace {}: {}", path.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::unique_ptr<NavMesh> NavMesh::load(const std::filesystem::path& path, std::string& error) {
    const auto refuse = [&](const std::string& why) {
        error = fmt::format("{}: {}", path.string(), why);
        return nullptr;
    };
    std::string text, why;
    switch (eng::readTextFile(path, text, why, kMaxFileSize)) {
        case eng::FileRead::Ok:
            break;
        case eng::FileRead::Missing:
            return refuse("cannot be opened");
        case eng::FileRead::Failed:
            return refuse("cannot be read: " + why);
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    text.clear();
    Reader in(bytes.data(), bytes.size());
    char magic[8];
    uint32_t format = 0, bom = 0, detourVersion = 0, refSize = 0;
    if (!in.get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        return refuse("is not a baked nav mesh");
    if (!in.get(format) || format != kFormatVersion)
        return refuse(
            fmt::format("has format version {}, this build reads version {}", format, kFormatVersion));
    if (!in.get(bom) || bom != kByteOrderMark) return refuse("was baked on a machine of another byte order");
    if (!in.get(detourVersion) || detourVersion != static_cast<uint32_t>(DT_NAVMESH_VERSION))
        return refuse(fmt::format("holds Detour version {} tiles, this build reads version {}", detourVersion,
                                  DT_NAVMESH_VERSION));
    if (!in.get(refSize) || refSize != sizeof(dtPolyRef))
        return refuse("was baked with another polygon id size");

    std::unique_ptr<NavMesh> mesh(new NavMesh());
    const auto get = [&in](auto& v) { return in.get(v); };
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    int32_t maxTiles = 0, maxPolys = 0;
    uint32_t tiles = 0;
    uint64_t payloadSize = 0, payloadSum = 0;
    if (!settingsFields(get, mesh->settings_) || !in.get(mesh->sourceHash_) || !in.get(params.orig) ||
        !in.get(params.tileWidth) || !in.get(params.tileHeight) || !in.get(maxTiles) || !in.get(maxPolys) ||
        !in.get(tiles) || !in.get(payloadSize) || !in.get(payloadSum))
        return refuse("is truncated");
    if (payloadSize != in.left()) return refuse("is truncated or has trailing data");
    const size_t headerSize = static_cast<size_t>(in.here() - bytes.data()) - sizeof payloadSum;
    if (checksum(in.here(), in.left(), checksum(bytes.data(), headerSize)) != payloadSum)
        return refuse("is damaged (checksum mismatch)");
    if (std::string e = validateSettings(mesh->settings_); !e.empty())
        return refuse("has damaged settings: " + e);
    // Detour sizes its tables from these before any tile is read.
    const int tileBits = log2Exact(maxTiles), polyBits = log2Exact(maxPolys);
    if (!finite3(params.orig) || !inRange3(params.orig) || !(params.tileWidth > 0.0f) ||
        !(params.tileHeight > 0.0f) || !std::isfinite(params.tileWidth) || !std::isfinite(params.tileHeight) ||
        maxTiles > kMaxTiles || tileBits < 0 || polyBits < 0 || tileBits + polyBits > kRefIndexBits)
        return refuse("has damaged mesh parameters");
    // Each tile takes at least its size field and a Detour header.
    if (tiles > static_cast<uint32_t>(maxTiles) || tiles > in.left() / (sizeof(int32_t) + sizeof(dtMeshHeader)))
        return refuse(fmt::format("has an impossible tile count {}", tiles));
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;

    dtNavMesh* detour = dtAllocNavMesh();
    if (!detour) return refuse("cannot be loaded: out of memory");
    if (!mesh->attach(detour, error)) return refuse(error);
    if (dtStatusFailed(detour->init(&params))) return refuse("has mesh parameters Detour refuses");
    for (uint32_t i = 0; i < tiles; ++i) {
        int32_t size = 0;
        if (!in.get(size) || size <= 0 || static_cast<size_t>(size) > in.left())
            return refuse("is truncated");
        // Detour frees tile data with dtFree, and the checks below want it aligned: copy it out.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        if (!data) return refuse("cannot be loaded: out of memory");
        std::memcpy(data, in.here(), static_cast<size_t>(size));
        in.skip(static_cast<size_t>(size));
        std::string why = checkTile(data, size, maxPolys);
        if (why.empty() && dtStatusFailed(detour->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)))
            why = "a tile could not be added (duplicate or out of range)";
        if (!why.empty()) {
            dtFree(data);
            return refuse(why);
        }
    }
    if (in.left() != 0) return refuse("has trailing data");
    error.clear();
    return mesh;
}

}  // namespace nav
