/*
 * Builds the primitive meshes, and makes terrain in two steps: a JSON description becomes a grid
 * of heights, and that grid becomes a mesh. Both kinds of mesh go through Builder, which takes
 * vertices with their normals first and then works out each triangle's winding from those normals,
 * so a wrong normal also turns faces round. The height field can be asked for heights and normals
 * between its samples, and a terrain mesh keeps hold of the field it was made from.
 */
#include "platform/assets/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/assets/Noise.h"

namespace assets {

using eng::vec2;
using eng::vec3;

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends to a mesh it only refers to, so the mesh must outlive it. Vertices must be added before
// the triangles that use them.
struct Builder {
    Mesh& m;
    uint32_t add(vec3 p, vec3 n, vec2 uv) {
        m.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // Adds a triangle wound counter-clockwise around its vertices' normals, whatever order it
    // was listed in: one rule for every primitive instead of a winding puzzle per shape.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
        vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        // A small limit rather than 0, because sin(kPi) in floats is not exactly 0 and a pole ring
        // keeps a tiny radius.
        if (glm::dot(face, face) < 1e-14f) return;  // degenerate (a pole)
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Takes the corners in order round the edge and splits along a-c. If one half collapses at a
    // pole, the other is still added.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

MeshRef cube() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const vec3& n : normals) {
        // The top and bottom need another v, since (0, 1, 0) is parallel to their normals and the
        // cross product would be zero. Each face has its own four vertices, which keeps the edges
        // sharp.
        vec3 v = std::abs(n.y) > 0.5f ? vec3(0, 0, -n.y) : vec3(0, 1, 0);
        vec3 u = glm::cross(v, n);
        vec3 c = n * 0.5f;
        uint32_t i0 = b.add(c - u * 0.5f - v * 0.5f, n, {0, 1});
        uint32_t i1 = b.add(c + u * 0.5f - v * 0.5f, n, {1, 1});
        uint32_t i2 = b.add(c + u * 0.5f + v * 0.5f, n, {1, 0});
        uint32_t i3 = b.add(c - u * 0.5f + v * 0.5f, n, {0, 0});
        b.quad(i0, i1, i2, i3);
    }
    return m;
}

// Rings of a surface of revolution about Y, joined into a strip. Each ring: its height, radius,
// the normal's (horizontal, vertical) parts, and the v texture coordinate.
struct Ring {
    float y, radius, nh, nv, v;
};

// Joins each ring to the one before it, so rings must come in order along the surface. A ring has
// slices + 1 vertices: the last repeats the first position with u = 1 instead of 0, so the texture
// does not run backwards across the seam.
void lathe(Builder& b, const std::vector<Ring>& rings, int slices) {
    std::vector<uint32_t> prev;
    for (const Ring& r : rings) {
        std::vector<uint32_t> cur;
        for (int s = 0; s <= slices; ++s) {
            float a = 2 * kPi * s / slices;
            float ca = std::cos(a), sa = std::sin(a);
            vec3 n = glm::normalize(vec3(ca * r.nh, r.nv, sa * r.nh) + vec3(0, 1e-9f, 0));
            cur.push_back(b.add({ca * r.radius, r.y, sa * r.radius}, n, {float(s) / slices, r.v}));
        }
        if (!prev.empty())
            for (int s = 0; s < slices; ++s) b.quad(prev[s], prev[s + 1], cur[s + 1], cur[s]);
        prev = std::move(cur);
    }
}

// A flat disc as a fan around its centre, with its own vertices because the rim's side normals
// point elsewhere. One loop serves both directions, as tri sets the winding.
void cap(Builder& b, float y, float radius, bool up, int slices) {
    vec3 n(0, up ? 1.0f : -1.0f, 0);
    uint32_t centre = b.add({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int s = 0; s <= slices; ++s) {
        float a = 2 * kPi * s / slices;
        ring.push_back(b.add({std::cos(a) * radius, y, std::sin(a) * radius}, n,
                             {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)}));
    }
    for (int s = 0; s < slices; ++s) b.tri(centre, ring[s], ring[s + 1]);
}

// Radius 0.5, from the top pole (v = 0) to the bottom one (v = 1), with 17 rings of 25 vertices.
MeshRef sphere() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int stacks = 16, slices = 24;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = kPi * i / stacks;
        rings.push_back(
            {0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi), float(i) / stacks});
    }
    lathe(b, rings, slices);
    return m;
}

// Two half spheres of radius 0.5, 2 high in total. The straight side has no code of its own: lathe
// joins the last ring of the upper dome, at y = 0.5, to the first of the lower, at y = -0.5. That
// strip gets v from 0.25 to 0.75.
MeshRef capsule() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int half = 8, slices = 24;
    std::vector<Ring> rings;
    for (int i = 0; i <= half; ++i) {  // upper dome, its equator at y = +0.5
        float phi = 0.5f * kPi * i / half;
        rings.push_back({0.5f + 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi),
                         0.25f * i / half});
    }
    for (int i = 0; i <= half; ++i) {  // lower dome, its equator at y = -0.5
        float phi = 0.5f * kPi + 0.5f * kPi * i / half;
        rings.push_back({-0.5f + 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi),
                         0.75f + 0.25f * i / half});
    }
    lathe(b, rings, slices);
    return m;
}

// Radius 0.5 and height 2: one strip between two rings, then a cap at each end.
MeshRef cylinder() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int slices = 24;
    lathe(b, {{1, 0.5f, 1, 0, 0}, {-1, 0.5f, 1, 0, 1}}, slices);
    cap(b, 1, 0.5f, true, slices);
    cap(b, -1, 0.5f, false, slices);
    return m;
}

// The tip is one vertex per slice, all at the same place, because a single shared normal there
// could not suit the sides all round.
MeshRef cone() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int slices = 24;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    float nh = 1.0f, nv = 0.5f;
    float len = std::sqrt(nh * nh + nv * nv);
    std::vector<uint32_t> base, apex;
    for (int s = 0; s <= slices; ++s) {
        float a = 2 * kPi * s / slices;
        float ca = std::cos(a), sa = std::sin(a);
        vec3 n(ca * nh / len, nv / len, sa * nh / len);
        base.push_back(b.add({ca * 0.5f, -0.5f, sa * 0.5f}, n, {float(s) / slices, 1}));
        // The base needs a closing seam vertex; the tip needs only one vertex per slice.
        if (s == slices) break;
        float am = 2 * kPi * (s + 0.5f) / slices;  // apex normal halfway round its slice
        apex.push_back(b.add({0, 0.5f, 0}, {std::cos(am) * nh / len, nv / len, std::sin(am) * nh / len},
                             {(s + 0.5f) / slices, 0}));
    }
    for (int s = 0; s < slices; ++s) b.tri(base[s], base[s + 1], apex[s]);
    cap(b, -0.5f, 0.5f, false, slices);
    return m;
}

MeshRef plane() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.add({-5.0f + x, 0, -5.0f + z}, {0, 1, 0}, {float(x) / cells, 1.0f - float(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Rows are 11 vertices long, so from corner 0 the quad is 0, 1, 12, 11.
            uint32_t i = static_cast<uint32_t>(z * (cells + 1) + x);
            b.quad(i, i + 1, i + cells + 2, i + cells + 1);
        }
    return m;
}

MeshRef quadMesh() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Faces -Z, and has no triangles for the other side.
    vec3 n(0, 0, -1);
    uint32_t a = b.add({-0.5f, -0.5f, 0}, n, {0, 1});
    uint32_t c = b.add({0.5f, -0.5f, 0}, n, {1, 1});
    uint32_t d = b.add({0.5f, 0.5f, 0}, n, {1, 0});
    uint32_t e = b.add({-0.5f, 0.5f, 0}, n, {0, 0});
    b.quad(a, c, d, e);
    return m;
}

// Keys must start in lower case to be found, because lookups go through canonical. The map is
// sorted, and so is primitiveNames.
const std::map<std::string, std::function<MeshRef()>>& builders() {
    static const std::map<std::string, std::function<MeshRef()>> kBuilders = {
        {"cube", cube}, {"sphere", sphere}, {"capsule", capsule}, {"cylinder", cylinder},
        {"cone", cone}, {"plane", plane},   {"quad", quadMesh},
    };
    return kBuilders;
}

// Lowers the first letter only: "Cube" finds "cube", but "CUBE" becomes "cUBE" and is unknown. The
// cast matters because tolower is undefined for negative values.
std::string canonical(const std::string& name) {
    if (name.empty()) return name;
    std::string s = name;
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

// The first point becomes both corners, so whatever min and max held before does not stretch the
// box.
void Bounds::include(const vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
    } else {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

// Starts from fresh bounds, so it can be run again after vertices change.
void Mesh::computeBounds() {
    bounds = Bounds{};
    for (auto& v : vertices) bounds.include(v.position);
}

bool isPrimitiveName(const std::string& name) {
    return builders().count(canonical(name)) != 0;
}

const std::vector<std::string>& primitiveNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> n;
        for (auto& [k, f] : builders()) n.push_back(k);
        return n;
    }();
    return kNames;
}

// Makes a new mesh on each call and keeps the name as it was asked for, capital included. An
// unknown name gives null.
MeshRef makePrimitive(const std::string& name) {
    auto it = builders().find(canonical(name));
    if (it == builders().end()) return nullptr;
    MeshRef m = it->second();
    m->name = name;
    m->computeBounds();
    return m;
}

// ---- height fields -------------------------------------------------------------------------

float HeightField::sample(int c, int r) const {
    if (columns <= 0 || rows <= 0) return 0.0f;
    // Outside indices repeat the edge sample, which lets callers ask for neighbours without
    // checking the border.
    c = std::clamp(c, 0, columns - 1);
    r = std::clamp(r, 0, rows - 1);
    return heights[static_cast<size_t>(r) * columns + c];
}

vec3 HeightField::samplePosition(int c, int r) const {
    return {-sizeX * 0.5f + c * cellX(), sample(c, r), -sizeZ * 0.5f + r * cellZ()};
}

float HeightField::heightAt(float x, float z) const {
    if (columns <= 0 || rows <= 0) return 0.0f;
    float fx = columns > 1 ? (x + sizeX * 0.5f) / cellX() : 0.0f;
    float fz = rows > 1 ? (z + sizeZ * 0.5f) / cellZ() : 0.0f;
    fx = std::clamp(fx, 0.0f, float(columns - 1));
    fz = std::clamp(fz, 0.0f, float(rows - 1));
    // Stops one short of the last sample so that c + 1 exists. With 65 columns the far edge has fx
    // = 64, which gives c = 63 and tx = 1.
    int c = std::min(static_cast<int>(fx), std::max(0, columns - 2));
    int r = std::min(static_cast<int>(fz), std::max(0, rows - 2));
    float tx = fx - c, tz = fz - r;
    float h00 = sample(c, r), h10 = sample(c + 1, r), h01 = sample(c, r + 1), h11 = sample(c + 1, r + 1);
    // Blends along x on both rows, then between the rows. Heights 0, 2 on one row and 4, 6 on the
    // next, with tx = 0.5 and tz = 0.25, give 1 + (5 - 1) * 0.25 = 2. The mesh splits the same
    // cell into two flat triangles, so it can differ slightly between samples.
    return (h00 + (h10 - h00) * tx) + ((h01 + (h11 - h01) * tx) - (h00 + (h10 - h00) * tx)) * tz;
}

// Compares heights one cell to either side. A rise of 1 per metre along x gives (-1, 1, 0) before
// normalising.
vec3 HeightField::normalAt(float x, float z) const {
    float ex = std::max(cellX(), 1e-3f), ez = std::max(cellZ(), 1e-3f);
    float dx = heightAt(x + ex, z) - heightAt(x - ex, z);
    float dz = heightAt(x, z + ez) - heightAt(x, z - ez);
    return glm::normalize(vec3(-dx / (2 * ex), 1.0f, -dz / (2 * ez)));
}

float HeightField::minHeight() const {
    return heights.empty() ? 0.0f : *std::min_element(heights.begin(), heights.end());
}
float HeightField::maxHeight() const {
    return heights.empty() ? 0.0f : *std::max_element(heights.begin(), heights.end());
}

namespace {
// A missing key is fine and leaves out at the caller's default. A single number fills both parts.
bool readPair(const eng::Json& j, const char* key, vec2& out, std::string& err) {
    if (!j.contains(key)) return true;
    const eng::Json& v = j[key];
    if (v.is_number()) {
        out = vec2(v.get<float>());
        return std::isfinite(out.x) ? true : (err = std::string("'") + key + "': not a number", false);
    }
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return err = std::string("'") + key + "': expected [x, z]", false;
    out = vec2(v[0].get<float>(), v[1].get<float>());
    if (!std::isfinite(out.x) || !std::isfinite(out.y))
        return err = std::string("'") + key + "': not a number", false;
    return true;
}
// A missing key keeps the default here too; lo and hi themselves are allowed.
bool readNum(const eng::Json& j, const char* key, float& out, float lo, float hi, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return err = std::string("'") + key + "': expected a number", false;
    double d = j[key].get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return err = std::string("'") + key + "': out of range", false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

// Works in a local field and moves it to out at the very end, so a bad description leaves out as
// it was. "uvScale", "material" and "about" are accepted as keys but not read here.
bool buildHeightField(const eng::Json& desc, const std::string& name, HeightField& out, std::string& err) {
    if (!desc.is_object()) return err = "expected a terrain object", false;
    static const char* kKeys[] = {"size",    "resolution", "height",  "base",     "seed", "octaves",
                                  "feature", "flat",       "uvScale", "material", "about"};
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) ==
            std::end(kKeys))
            return err = "unknown key '" + it.key() + "'", false;
    vec2 size(100, 100), res(65, 65);
    float height = 5, base = 0, feature = 30, seedF = 1, octF = 4;
    if (!readPair(desc, "size", size, err) || !readPair(desc, "resolution", res, err) ||
        !readNum(desc, "height", height, -1000, 1000, err) ||
        !readNum(desc, "base", base, -10000, 10000, err) ||
        !readNum(desc, "feature", feature, 0.01f, 100000, err) ||
        !readNum(desc, "seed", seedF, 0, 1 << 30, err) || !readNum(desc, "octaves", octF, 1, 8, err))
        return false;
    if (size.x <= 0 || size.y <= 0 || size.x > 100000 || size.y > 100000)
        return err = "'size': each side must be above 0 and at most 100000", false;
    // Two samples are the fewest that make a cell, and 1025 a side is already about a million
    // samples.
    if (res.x < 2 || res.y < 2 || res.x > 1025 || res.y > 1025 || res.x != std::floor(res.x) ||
        res.y != std::floor(res.y))
        return err = "'resolution': whole numbers of samples from 2 to 1025", false;

    struct Flat {
        vec2 center;
        float radius, falloff, height;
    };
    std::vector<Flat> flats;
    if (desc.contains("flat")) {
        if (!desc["flat"].is_array()) return err = "'flat': expected a list", false;
        for (auto& f : desc["flat"]) {
            if (!f.is_object()) return err = "'flat': expected objects", false;
            // The default height is base, so base must have been read before this list.
            Flat fl{{0, 0}, 10, 10, base};
            if (!readPair(f, "center", fl.center, err) || !readNum(f, "radius", fl.radius, 0, 100000, err) ||
                !readNum(f, "falloff", fl.falloff, 0, 100000, err) ||
                !readNum(f, "height", fl.height, -10000, 10000, err))
                return err = "'flat': " + err, false;
            flats.push_back(fl);
        }
    }

    HeightField hf;
    hf.name = name;
    hf.columns = static_cast<int>(res.x);
    hf.rows = static_cast<int>(res.y);
    hf.sizeX = size.x;
    hf.sizeZ = size.y;
    hf.heights.resize(static_cast<size_t>(hf.columns) * hf.rows);
    // The cast drops a fraction: a seed of 2.7 acts as 2.
    const uint32_t seed = static_cast<uint32_t>(seedF);
    const int octaves = static_cast<int>(octF);
    for (int r = 0; r < hf.rows; ++r)
        for (int c = 0; c < hf.columns; ++c) {
            float x = -hf.sizeX * 0.5f + c * hf.cellX();
            float z = -hf.sizeZ * 0.5f + r * hf.cellZ();
            // Moving by feature metres moves one unit through the noise, so a larger feature gives
            // broader hills.
            float h = base + height * noise::fbm(x / feature + 1000.0f, z / feature + 1000.0f, octaves, seed);
            for (const Flat& f : flats) {
                float d = glm::length(vec2(x, z) - f.center);
                // 1 inside the radius, falling to 0 across the falloff: with both at 10, a
                // distance of 15 gives 0.5. A falloff of 0 makes a hard edge and skips the
                // division.
                float t = d <= f.radius   ? 1.0f
                          : f.falloff > 0 ? 1.0f - std::clamp((d - f.radius) / f.falloff, 0.0f, 1.0f)
                                          : 0.0f;
                t = noise::smooth(t);
                // Pulls the height towards the flat's own by t. Flats apply in list order, so
                // where they overlap the later one works on the earlier one's result.
                h = h + (f.height - h) * t;
            }
            hf.heights[static_cast<size_t>(r) * hf.columns + c] = h;
        }
    out = std::move(hf);
    return true;
}

// One vertex per sample, with normals shared between cells so that the ground shades smoothly.
// field must not be null.
MeshRef makeTerrainMesh(std::shared_ptr<const HeightField> field, vec2 uvScale) {
    auto m = std::make_shared<Mesh>();
    m->name = field->name;
    Builder b{*m};
    const HeightField& f = *field;
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.columns; ++c) {
            vec3 p = f.samplePosition(c, r);
            float ex = std::max(f.cellX(), 1e-3f), ez = std::max(f.cellZ(), 1e-3f);
            float dx = f.sample(c + 1, r) - f.sample(c - 1, r);
            float dz = f.sample(c, r + 1) - f.sample(c, r - 1);
            // On the border, sample returns the edge height for the missing neighbour, so the
            // difference covers one cell instead of two. Dividing by two there would halve the
            // slope.
            float sx = (c > 0 && c < f.columns - 1) ? 2 * ex : ex;
            float sz = (r > 0 && r < f.rows - 1) ? 2 * ez : ez;
            vec3 n = glm::normalize(vec3(-dx / sx, 1.0f, -dz / sz));
            // v runs from uvScale.y at the first row down to 0 at the last, the same direction as
            // on the plane primitive.
            vec2 uv((f.columns > 1 ? float(c) / (f.columns - 1) : 0.0f) * uvScale.x,
                    (1.0f - (f.rows > 1 ? float(r) / (f.rows - 1) : 0.0f)) * uvScale.y);
            b.add(p, n, uv);
        }
    for (int r = 0; r + 1 < f.rows; ++r)
        for (int c = 0; c + 1 < f.columns; ++c) {
            uint32_t i = static_cast<uint32_t>(r * f.columns + c);
            uint32_t cols = static_cast<uint32_t>(f.columns);
            b.quad(i, i + 1, i + cols + 1, i + cols);
        }
    // f refers to the field itself, not to this pointer, and the mesh now keeps the field alive.
    m->heightField = std::move(field);
    m->computeBounds();
    return m;
}

}  // namespace assets
