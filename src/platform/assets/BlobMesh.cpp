/*
 * Turns a JSON list of ellipsoids, capsules and boxes into one triangle mesh. Each entry is
 * checked and read into a Blob, and the list then acts as a single signed distance field, negative
 * inside, built up in list order. The mesher samples that field on a grid, puts one vertex in each
 * cell the surface crosses, joins neighbouring cells with quads, and asks the field again to
 * refine positions and get normals. Texture coordinates come last, because they need the finished
 * bounds.
 */
#include "platform/assets/BlobMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets {

using eng::vec3;

namespace {

enum class Kind { Ellipsoid, Capsule, Box };

// One shape, ready for sampling. The meaning of a, size and r1 depends on kind, so fill them only
// the way readBlob does. lo and hi serve the range check and the grid size, not the distance.
struct Blob {
    Kind kind = Kind::Ellipsoid;
    vec3 a{0.0f}, b{0.0f};  // centre (ellipsoid, box) or the two ends (capsule)
    vec3 size{1.0f};        // radii (ellipsoid) or half size less the rounding (box)
    float r1 = 0, r2 = 0;   // capsule radii; box rounding in r1
    glm::mat3 toLocal{1.0f};
    float blend = 0;
    bool carve = false;
    vec3 lo{0.0f}, hi{0.0f};  // bounds
};

// Distance to two balls joined by a tapering side. The last three returns choose the nearest part:
// the ball at b, the ball at a, or the side. Lengths stay scaled by l2 until il2 undoes it.
float roundCone(const vec3& p, const Blob& s) {
    const vec3 ba = s.b - s.a;
    const float l2 = glm::dot(ba, ba);
    const float rr = s.r1 - s.r2;
    const float a2 = l2 - rr * rr;
    // Ends 0.1 apart with radii 0.3 and 0.1 give l2 = 0.01 and rr * rr = 0.04, so a2 is negative.
    // Leaving here also avoids dividing by zero when the ends coincide.
    if (l2 < 1e-12f || a2 <= 1e-9f)  // one end's ball holds the other: just the bigger ball
        return std::min(glm::length(p - s.a) - s.r1, glm::length(p - s.b) - s.r2);
    const float il2 = 1.0f / l2;
    const vec3 pa = p - s.a;
    const float y = glm::dot(pa, ba);
    const float z = y - l2;
    const vec3 xv = pa * l2 - ba * y;
    const float x2 = glm::dot(xv, xv);
    const float y2 = y * y * l2, z2 = z * z * l2;
    const float k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
    if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - s.r2;
    if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - s.r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - s.r1;
}

float distance(const vec3& p, const Blob& s) {
    switch (s.kind) {
        case Kind::Ellipsoid: {
            const vec3 q = s.toLocal * (p - s.a);
            // k0 is 1 on the surface. For a radius of 2 and a point 4 out along that axis, k0 is 2
            // and k1 is 1, giving a distance of 2; off the axes it is an estimate. At the centre
            // k1 is 0, so the smallest radius is used.
            const float k0 = glm::length(q / s.size);
            const float k1 = glm::length(q / (s.size * s.size));
            return k1 > 1e-12f ? k0 * (k0 - 1.0f) / k1 : -std::min(s.size.x, std::min(s.size.y, s.size.z));
        }
        case Kind::Capsule:
            return roundCone(p, s);
        case Kind::Box: {
            // size is already less the rounding, so taking off r1 swells the smaller box back to
            // full size with round edges. The second term counts only inside.
            const vec3 q = glm::abs(s.toLocal * (p - s.a)) - s.size;
            return glm::length(glm::max(q, vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) -
                   s.r1;
        }
    }
    return 1.0f;
}

// Polynomial smooth minimum: the two surfaces meet in a fillet `k` wide.
float smin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    // h is 1 where the distances agree and 0 once they differ by k or more. With a = b = 0 and k =
    // 0.08 the result is -0.02: the field drops by at most a quarter of k.
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

// Order matters: a shape melts into, or is cut from, what the earlier ones made, and a later shape
// can refill a carved hole. The huge start value lets the first shape through unblended.
float field(const vec3& p, const std::vector<Blob>& blobs) {
    float d = 1e9f;
    for (const Blob& s : blobs) {
        const float e = distance(p, s);
        // Carving is a smooth maximum of d and -e, got from smin by flipping signs.
        d = s.carve ? -smin(-d, e, s.blend) : smin(d, e, s.blend);
    }
    return d;
}

// Unit direction in which the field grows, so outwards at the surface. The differences are not
// divided by 2 * eps because normalising drops the scale. Where they cancel, the answer is
// straight up.
vec3 gradient(const vec3& p, const std::vector<Blob>& blobs, float eps) {
    const vec3 g(field(p + vec3(eps, 0, 0), blobs) - field(p - vec3(eps, 0, 0), blobs),
                 field(p + vec3(0, eps, 0), blobs) - field(p - vec3(0, eps, 0), blobs),
                 field(p + vec3(0, 0, eps), blobs) - field(p - vec3(0, 0, eps), blobs));
    const float l = glm::length(g);
    return l > 1e-12f ? g / l : vec3(0, 1, 0);
}

bool finite(const vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool readPositive(const eng::Json& j, const char* key, float& out, std::string& err) {
    if (!j.is_number()) return err = std::string("'") + key + "': expected a number", false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || v <= 0 || v > 1000)
        return err = std::string("'") + key + "': must be above 0 and at most 1000", false;
    out = static_cast<float>(v);
    return true;
}

// Expects a freshly made s, since keys left out keep its defaults. On failure s may be half
// filled; the caller adds the blob's number to err.
bool readBlob(const eng::Json& j, Blob& s, std::string& err) {
    if (!j.is_object()) return err = "expected an object", false;
    int kinds = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "ellipsoid" || k == "capsule" || k == "box") {
            ++kinds;
        } else if (k != "radii" && k != "radius" && k != "size" && k != "round" && k != "rotation" &&
                   k != "blend" && k != "carve") {
            return err = "unknown key '" + k + "'", false;
        }
    }
    // Without this count, an object with two kinds would quietly become the first one tested
    // below.
    if (kinds != 1) return err = "needs exactly one of 'ellipsoid', 'capsule' or 'box'", false;
    auto vec = [&](const eng::Json& v, const char* key, vec3& out) {
        if (!eng::readNumbers(v, &out.x, 3, err)) return err = std::string("'") + key + "': " + err, false;
        return true;
    };
    // Keys that belong to another kind are refused, so that a typo never silently does nothing.
    auto only = [&](std::initializer_list<const char*> allowed) {
        for (const char* k : {"radii", "radius", "size", "round", "rotation"})
            if (j.contains(k) && std::find_if(allowed.begin(), allowed.end(), [&](const char* a) {
                                     return std::string(a) == k;
                                 }) == allowed.end())
                return err = std::string("'") + k + "' does not apply to this shape", false;
        return true;
    };
    vec3 euler(0.0f);
    if (j.contains("rotation") && !vec(j["rotation"], "rotation", euler)) return false;
    // The transpose of a rotation matrix is its inverse, so this undoes the shape's rotation.
    s.toLocal = glm::transpose(glm::mat3_cast(eng::eulerToQuat(euler)));
    float reach = 0;
    if (j.contains("ellipsoid")) {
        s.kind = Kind::Ellipsoid;
        if (!only({"radii", "rotation"}) || !vec(j["ellipsoid"], "ellipsoid", s.a)) return false;
        if (!j.contains("radii")) return err = "'radii': missing", false;
        if (!vec(j["radii"], "radii", s.size)) return false;
        if (!(s.size.x > 0 && s.size.y > 0 && s.size.z > 0))
            return err = "'radii': each must be above 0", false;
        reach = std::max(s.size.x, std::max(s.size.y, s.size.z));
        s.lo = s.a - vec3(reach), s.hi = s.a + vec3(reach);
    } else if (j.contains("capsule")) {
        s.kind = Kind::Capsule;
        if (!only({"radius"})) return false;
        const eng::Json& ends = j["capsule"];
        if (!ends.is_array() || ends.size() != 2) return err = "'capsule': expected [[x, y, z], [x, y, z]]", false;
        if (!vec(ends[0], "capsule", s.a) || !vec(ends[1], "capsule", s.b)) return false;
        if (!j.contains("radius")) return err = "'radius': missing", false;
        const eng::Json& r = j["radius"];
        if (r.is_array()) {
            if (r.size() != 2) return err = "'radius': expected a number or [start, end]", false;
            if (!readPositive(r[0], "radius", s.r1, err) || !readPositive(r[1], "radius", s.r2, err)) return false;
        } else {
            if (!readPositive(r, "radius", s.r1, err)) return false;
            s.r2 = s.r1;
        }
        reach = std::max(s.r1, s.r2);
        s.lo = glm::min(s.a, s.b) - vec3(reach), s.hi = glm::max(s.a, s.b) + vec3(reach);
    } else {
        s.kind = Kind::Box;
        if (!only({"size", "round", "rotation"}) || !vec(j["box"], "box", s.a)) return false;
        if (!j.contains("size")) return err = "'size': missing", false;
        if (!vec(j["size"], "size", s.size)) return false;
        if (!(s.size.x > 0 && s.size.y > 0 && s.size.z > 0)) return err = "'size': each must be above 0", false;
        s.size *= 0.5f;
        if (j.contains("round")) {
            if (!j["round"].is_number() || !std::isfinite(j["round"].get<double>()) || j["round"].get<double>() < 0)
                return err = "'round': expected a number of at least 0", false;
            // Capped at the smallest half size, so that the subtraction below cannot go negative.
            s.r1 = std::min(j["round"].get<float>(), std::min(s.size.x, std::min(s.size.y, s.size.z)));
        }
        s.size -= vec3(s.r1);
        // Half the diagonal plus the rounding covers the box at any angle. Size [0.1, 0.05, 0.1]
        // with round 0.01 leaves 0.04, 0.015, 0.04, so reach is about 0.0585 + 0.01 = 0.0685.
        reach = glm::length(s.size) + s.r1;
        s.lo = s.a - vec3(reach), s.hi = s.a + vec3(reach);
    }
    if (j.contains("blend")) {
        if (!j["blend"].is_number() || !std::isfinite(j["blend"].get<double>()) || j["blend"].get<double>() < 0 ||
            j["blend"].get<double>() > 10)
            return err = "'blend': expected metres from 0 to 10", false;
        s.blend = j["blend"].get<float>();
    }
    if (j.contains("carve")) {
        if (!j["carve"].is_boolean()) return err = "'carve': expected true or false", false;
        s.carve = j["carve"].get<bool>();
    }
    // Far out, a float cannot tell one grid cell from the next.
    const float far = std::max(glm::length(s.lo), glm::length(s.hi));
    // Radii and box sizes have no upper limit before this point. NaN would pass the comparisons,
    // hence the finite tests.
    if (!finite(s.lo) || !finite(s.hi) || far > 10000 || glm::length(s.hi - s.lo) > 1000)
        return err = "lies too far out (more than 10000 metres away or 1000 across)", false;
    return true;
}

}  // namespace

bool buildBlobMesh(const eng::Json& desc, const std::string& name, Mesh& out, std::string& err) {
    if (!desc.is_object()) return err = "expected {\"blobs\": [...]}", false;
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (it.key() != "blobs" && it.key() != "cell" && it.key() != "about")
            return err = "unknown key '" + it.key() + "'", false;
    if (!desc.contains("blobs") || !desc["blobs"].is_array() || desc["blobs"].empty())
        return err = "'blobs': expected a list of shapes", false;
    if (desc["blobs"].size() > 256) return err = "'blobs': at most 256 shapes", false;
    std::vector<Blob> blobs;
    vec3 lo(1e9f), hi(-1e9f);
    float margin = 0;
    for (size_t i = 0; i < desc["blobs"].size(); ++i) {
        Blob s;
        if (!readBlob(desc["blobs"][i], s, err)) return err = "blob " + std::to_string(i) + ": " + err, false;
        if (s.carve && blobs.empty()) return err = "blob 0: nothing to carve from yet", false;
        // A carving shape only removes material, so it does not enlarge the grid.
        if (!s.carve) lo = glm::min(lo, s.lo), hi = glm::max(hi, s.hi);
        margin = std::max(margin, s.blend);
        blobs.push_back(s);
    }
    const vec3 extent = hi - lo;
    const float longest = std::max(extent.x, std::max(extent.y, extent.z));
    // Without a "cell" key, a longest side of 1.2 m gives 0.025 m.
    float cell = longest / 48.0f;
    if (desc.contains("cell") && !readPositive(desc["cell"], "cell", cell, err)) return false;
    // Leaves room for blends that swell past the shapes, plus two cells a side. A 1.2 m side with
    // a blend of 0.1 and 0.025 m cells grows to 1.5 m, about 60 cells.
    lo -= vec3(margin + 2 * cell);
    hi += vec3(margin + 2 * cell);
    int n[3];
    for (int a = 0; a < 3; ++a) {
        const double cells = std::ceil((hi[a] - lo[a]) / cell);
        if (cells > kMaxBlobGrid)
            return err = "'cell': " + std::to_string(cell) + " m makes a grid of " + std::to_string(int(cells)) +
                         " cells across; at most " + std::to_string(kMaxBlobGrid),
                   false;
        n[a] = std::max(2, static_cast<int>(cells));
    }
    const int cx = n[0] + 1, cy = n[1] + 1, cz = n[2] + 1;  // corners
    auto corner = [&](int i, int j, int k) { return lo + vec3(i, j, k) * cell; };
    std::vector<float> f(static_cast<size_t>(cx) * cy * cz);
    auto at = [&](int i, int j, int k) -> float& { return f[(static_cast<size_t>(k) * cy + j) * cx + i]; };
    // Most of the grid is far from the surface: sample blocks of cells at their centres first, and
    // take the exact field only at the corners of blocks the surface may pass through. A far
    // block's corners only need the right sign, which its centre gives (the field changes no
    // faster than the distance, give or take the blend; hence the margin).
    constexpr int kBlock = 4;
    const int bx = (n[0] + kBlock - 1) / kBlock, by = (n[1] + kBlock - 1) / kBlock, bz = (n[2] + kBlock - 1) / kBlock;
    std::vector<float> centre(static_cast<size_t>(bx) * by * bz);
    // Half a block's diagonal is 0.866 of its side, so 0.87 spans centre to corner, with slack
    // from the 1.5 and the margin. Cells of 0.025 m without blend give 0.1305 m.
    const float reach = 0.87f * kBlock * cell * 1.5f + margin;
    for (int k = 0; k < bz; ++k)
        for (int j = 0; j < by; ++j)
            for (int i = 0; i < bx; ++i)
                centre[(static_cast<size_t>(k) * by + j) * bx + i] =
                    field(lo + (vec3(i, j, k) + 0.5f) * (cell * kBlock), blobs);
    for (int k = 0; k < cz; ++k)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i) {
                // The blocks this corner belongs to (one to eight of them).
                float far = 0;
                bool near = false;
                for (int dk = 0; dk < 2 && !near; ++dk)
                    for (int dj = 0; dj < 2 && !near; ++dj)
                        for (int di = 0; di < 2 && !near; ++di) {
                            const int qi = (i - di) / kBlock, qj = (j - dj) / kBlock, qk = (k - dk) / kBlock;
                            // Tests i - di itself because -1 / 4 truncates to block 0. The upper
                            // tests catch the last corner: 52 cells make 13 blocks, and corner 52
                            // would ask for block 13.
                            if (i - di < 0 || j - dj < 0 || k - dk < 0 || qi >= bx || qj >= by || qk >= bz) continue;
                            const float c = centre[(static_cast<size_t>(qk) * by + qj) * bx + qi];
                            if (std::fabs(c) <= reach) near = true;
                            far = c;
                        }
                // A corner touching a near block is exact, so cells in that block interpolate
                // between real field values. A far corner's value is good only for its sign.
                at(i, j, k) = near || far == 0 ? field(corner(i, j, k), blobs) : far;
            }

    Mesh m;
    m.name = name;
    // One vertex per cell the surface passes through, at the mean of its edges' crossings, pulled
    // onto the surface (surface nets): smooth, with no thin slivers.
    std::vector<int32_t> vertexOf(static_cast<size_t>(n[0]) * n[1] * n[2], -1);
    auto cellIndex = [&](int i, int j, int k) { return (static_cast<size_t>(k) * n[1] + j) * n[0] + i; };
    // A corner's number holds x in bit 0, y in bit 1 and z in bit 2, so corner 5 is (1, 0, 1). An
    // edge's two ends differ in one bit.
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
            for (int i = 0; i < n[0]; ++i) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                    // Exactly 0 counts as outside, here and in the crossing and quad tests. They
                    // must agree, or quads would look for vertices that were not made.
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                vec3 sum(0.0f);
                int crossings = 0;
                for (const auto& e : kEdges) {
                    const float a = v[e[0]], b = v[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // The signs differ, so a - b is not 0. With a = -0.01 and b = 0.03, t is 0.25.
                    const float t = a / (a - b);
                    const vec3 pa(e[0] & 1, (e[0] >> 1) & 1, (e[0] >> 2) & 1);
                    const vec3 pb(e[1] & 1, (e[1] >> 1) & 1, (e[1] >> 2) & 1);
                    sum += pa + (pb - pa) * t;
                    ++crossings;
                }
                vec3 p = corner(i, j, k) + sum / float(crossings) * cell;
                const vec3 g = gradient(p, blobs, cell * 0.5f);
                const float d = field(p, blobs);
                // One step along the gradient by the field's own value. A value of a cell or more
                // is not trusted, as it could throw the vertex far from its cell.
                if (std::fabs(d) < cell) p -= g * d;
                vertexOf[cellIndex(i, j, k)] = static_cast<int32_t>(m.vertices.size());
                // The normal is taken again because p may have moved.
                m.vertices.push_back({p, gradient(p, blobs, cell * 0.5f), {0, 0}});
            }
    // A quad across every grid edge the surface cuts, joining the four cells around that edge.
    auto addQuad = [&](int32_t a, int32_t b, int32_t c, int32_t d, bool flip) {
        if (a < 0 || b < 0 || c < 0 || d < 0) return;
        if (flip) std::swap(b, d);
        m.indices.insert(m.indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(a), uint32_t(c),
                                           uint32_t(d)});
    };
    // y and z start at 1 because the edge also needs the cells below it on those axes.
    for (int k = 1; k < n[2]; ++k)
        for (int j = 1; j < n[1]; ++j)
            for (int i = 0; i < n[0]; ++i) {  // edges along x
                const bool in0 = at(i, j, k) < 0, in1 = at(i + 1, j, k) < 0;
                if (in0 == in1) continue;
                // The cells are listed y before z, counter-clockwise about +x. If the edge starts
                // inside, +x points outwards and the order stands; if it ends inside, the quad is
                // flipped.
                addQuad(vertexOf[cellIndex(i, j - 1, k - 1)], vertexOf[cellIndex(i, j, k - 1)],
                        vertexOf[cellIndex(i, j, k)], vertexOf[cellIndex(i, j - 1, k)], !in0);
            }
    for (int k = 1; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
            for (int i = 1; i < n[0]; ++i) {  // edges along y
                const bool in0 = at(i, j, k) < 0, in1 = at(i, j + 1, k) < 0;
                if (in0 == in1) continue;
                // Listed z before x, which is counter-clockwise about +y.
                addQuad(vertexOf[cellIndex(i - 1, j, k - 1)], vertexOf[cellIndex(i - 1, j, k)],
                        vertexOf[cellIndex(i, j, k)], vertexOf[cellIndex(i, j, k - 1)], !in0);
            }
    for (int k = 0; k < n[2]; ++k)
        for (int j = 1; j < n[1]; ++j)
            for (int i = 1; i < n[0]; ++i) {  // edges along z
                const bool in0 = at(i, j, k) < 0, in1 = at(i, j, k + 1) < 0;
                if (in0 == in1) continue;
                addQuad(vertexOf[cellIndex(i - 1, j - 1, k)], vertexOf[cellIndex(i, j - 1, k)],
                        vertexOf[cellIndex(i, j, k)], vertexOf[cellIndex(i - 1, j, k)], !in0);
            }
    if (m.indices.empty()) return err = "the shapes make no surface", false;
    m.computeBounds();
    const vec3 size = glm::max(m.bounds.size(), vec3(1e-6f));
    // Dividing u by the longer side keeps it to v's scale on a tall mesh: 0.5 m deep and 2 m high,
    // u ends at 0.25 while v reaches 1.
    const float across = std::max(size.z, size.y);
    for (Vertex& v : m.vertices)
        v.uv = {(v.position.z - m.bounds.min.z) / across, (m.bounds.max.y - v.position.y) / size.y};
    out = std::move(m);
    return true;
}

}  // namespace assets
