/*
 * Turns a model's JSON description into parts with meshes, materials and matrices in model space.
 * buildModel checks keys and values as it goes and fills a local Model, moved into `out` only on
 * success, so a failed build leaves the caller's model as it was. A terrain takes a short path to
 * a single part; other models mesh their own shapes first, through a disk cache, then read the
 * parts in list order. That order matters: a parent must precede its children, because
 * updateMatrices folds transforms together in one forward pass.
 */
#include "platform/assets/Model.h"

#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/BlobMesh.h"
#include "platform/assets/TextureRecipe.h"
#include "platform/engine/DiskCache.h"

namespace assets {

// Linear search, -1 when absent. While buildModel runs it sees only the parts added so far, which
// is what catches repeated names and restricts parents to earlier parts.
int Model::findPart(const std::string& partName) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == partName) return static_cast<int>(i);
    return -1;
}

// Each part scales, then rotates, then moves, and a parent's whole transform applies on top, scale
// included. With a parent at y = 1 scaled by 2, a child at y = 0.5 lands at 1 + 2 * 0.5 = 2.
void Model::updateMatrices() {
    bounds = Bounds{};
    for (auto& p : parts) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) *
                      glm::scale(glm::mat4(1.0f), p.scale);
        // Reads the parent's `local` from this same pass, so an index pointing at a later part
        // would pick up a stale matrix.
        p.local = p.parent >= 0 ? parts[static_cast<size_t>(p.parent)].local * m : m;
        // An empty box still holds zeros; including its corners would stretch the bounds to the
        // part's origin.
        if (p.mesh && !p.mesh->bounds.empty) {
            const Bounds& b = p.mesh->bounds;
            // The bits of i pick min or max per axis: i = 5 (binary 101) is max x, min y, max z.
            // All eight corners are needed since rotation can make any of them the extreme; the
            // result encloses the mesh but may be looser than its vertices.
            for (int i = 0; i < 8; ++i) {
                eng::vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                            (i & 4) ? b.max.z : b.min.z);
                bounds.include(eng::vec3(p.local * eng::vec4(c, 1.0f)));
            }
        }
    }
}

namespace {

// False means the caller must mesh the shape again, whether the entry is absent or unusable. `out`
// changes only on success.
bool readCachedMesh(const eng::DiskCache& cache, uint64_t key, Mesh& out) {
    std::optional<std::vector<uint8_t>> bytes = cache.load("meshes", key);
    if (!bytes) return false;
    eng::CacheReader r(*bytes);
    Mesh m;
    if (!r.array(m.vertices, 1u << 22) || !r.array(m.indices, 3u << 22) || !r.done() || m.indices.size() % 3)
        return false;
    // An index past the last vertex would send later users of the mesh outside the vertex array,
    // so one bad index rejects the entry.
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) return false;
    // Bounds are not stored in the entry, so they are derived again here.
    m.computeBounds();
    out = std::move(m);
    return true;
}

// The order, vertices then indices, must match readCachedMesh. The name is left out and set by
// buildModel.
void writeCachedMesh(const eng::DiskCache& cache, uint64_t key, const Mesh& m) {
    eng::CacheWriter w;
    w.array(m.vertices);
    w.array(m.indices);
    cache.store("meshes", key, w.bytes);
}

// A missing key counts as success and leaves `out` alone, so callers put the default there first.
bool readVec3(const eng::Json& j, const char* key, eng::vec3& out, std::string& err) {
    if (!j.contains(key)) return true;
    if (!eng::readNumbers(j[key], &out.x, 3, err)) return err = std::string("'") + key + "': " + err, false;
    return true;
}

}  // namespace

bool buildModel(const eng::Json& desc, const std::string& name, AssetLibrary& lib, Model& out,
                std::string& err) {
    // The comma form used throughout sets `err` first and then returns the value after the comma.
    if (!desc.is_object()) return err = "expected a model object", false;
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (it.key() != "about" && it.key() != "material" && it.key() != "color" && it.key() != "parts" &&
            it.key() != "terrain" && it.key() != "shapes")
            return err = "unknown key '" + it.key() + "'", false;

    Model m;
    m.name = name;
    eng::Color defaultColor{1, 1, 1, 1};
    if (desc.contains("color") && !readColor(desc["color"], defaultColor, err))
        return err = "'color': " + err, false;
    if (desc.contains("material") && !desc["material"].is_null()) {
        if (!desc["material"].is_string()) return err = "'material': expected a material name", false;
        m.material = lib.material(desc["material"].get<std::string>(), err);
        if (!m.material) return err = "'material': " + err, false;
    }

    if (desc.contains("terrain")) {
        if (desc.contains("parts")) return err = "a terrain model has no 'parts'", false;
        // The mesh is looked up under the model's own name, which is how the model and the height
        // field's mesh stay the same asset.
        MeshRef mesh = lib.mesh(name, err);
        if (!mesh) return false;
        ModelPart p;
        p.name = "terrain";
        p.mesh = mesh;
        p.material = m.material;
        p.usesModelMaterial = true;
        p.color = defaultColor;
        m.parts.push_back(std::move(p));
        m.updateMatrices();
        out = std::move(m);
        return true;
    }

    // The model's own smooth shapes, meshed now; its parts name them like primitives.
    std::map<std::string, MeshRef> shapes;
    if (desc.contains("shapes")) {
        if (!desc["shapes"].is_object()) return err = "'shapes': expected an object of names", false;
        const eng::DiskCache cache(lib.cacheDir());
        for (auto it = desc["shapes"].begin(); it != desc["shapes"].end(); ++it) {
            auto mesh = std::make_shared<Mesh>();
            // Meshing takes milliseconds a shape; reading the last run's result, microseconds.
            const uint64_t key = eng::recipeHash(it.value().dump(), kBlobMeshFormat);
            if (!readCachedMesh(cache, key, *mesh)) {
                if (!buildBlobMesh(it.value(), name + "/" + it.key(), *mesh, err))
                    return err = "shape \"" + it.key() + "\": " + err, false;
                writeCachedMesh(cache, key, *mesh);
            }
            // Needed after a cache hit, which brings back no name.
            mesh->name = name + "/" + it.key();
            shapes[it.key()] = std::move(mesh);
        }
    }

    if (!desc.contains("parts") || !desc["parts"].is_array() || desc["parts"].empty())
        return err = "'parts': expected a list of parts", false;
    static const std::set<std::string> kPartKeys = {"name",   "mesh",     "material", "color",
                                                    "parent", "position", "rotation", "scale"};
    const eng::Json& parts = desc["parts"];
    for (size_t i = 0; i < parts.size(); ++i) {
        const eng::Json& pj = parts[i];
        std::string label = "part " + std::to_string(i);
        if (!pj.is_object()) return err = label + ": expected an object", false;
        // Runs before the key checks so that their messages can already use the part's name; the
        // index serves otherwise.
        if (pj.contains("name") && pj["name"].is_string())
            label = "part \"" + pj["name"].get<std::string>() + "\"";
        for (auto it = pj.begin(); it != pj.end(); ++it)
            if (!kPartKeys.count(it.key())) return err = label + ": unknown key '" + it.key() + "'", false;
        ModelPart p;
        if (pj.contains("name")) {
            if (!pj["name"].is_string()) return err = label + ": 'name': expected text", false;
            p.name = pj["name"].get<std::string>();
            if (m.findPart(p.name) >= 0) return err = label + ": the name is used twice", false;
        } else {
            p.name = "part" + std::to_string(i);
        }
        if (!pj.contains("mesh") || !pj["mesh"].is_string())
            return err = label + ": 'mesh': expected a mesh name", false;
        // The model's own shapes come first, so one called "cube" hides the primitive within this
        // model.
        if (auto own = shapes.find(pj["mesh"].get<std::string>()); own != shapes.end())
            p.mesh = own->second;
        else
            p.mesh = lib.mesh(pj["mesh"].get<std::string>(), err);
        if (!p.mesh) return err = label + ": " + err, false;
        // Three cases: null leaves the colour alone, a name picks a material, and no key at all
        // inherits the model's default.
        if (pj.contains("material")) {
            if (pj["material"].is_null()) {
                p.material = nullptr;
            } else if (pj["material"].is_string()) {
                p.material = lib.material(pj["material"].get<std::string>(), err);
                if (!p.material) return err = label + ": " + err, false;
                // Naming the default material explicitly counts as using it, so a renderer's
                // replacement reaches this part too.
                p.usesModelMaterial = p.material == m.material;
            } else {
                return err = label + ": 'material': expected a material name or null", false;
            }
        } else {
            p.material = m.material;
            p.usesModelMaterial = true;
        }
        p.color = defaultColor;
        if (pj.contains("color") && !readColor(pj["color"], p.color, err))
            return err = label + ": 'color': " + err, false;
        if (pj.contains("parent")) {
            if (!pj["parent"].is_string()) return err = label + ": 'parent': expected a part name", false;
            // The part itself is not in the list yet, so it cannot be its own parent and no cycle
            // can form.
            p.parent = m.findPart(pj["parent"].get<std::string>());
            if (p.parent < 0)
                return err =
                           label + ": 'parent': no earlier part \"" + pj["parent"].get<std::string>() + "\"",
                       false;
        }
        // Zero angles stand for an absent rotation; position and scale keep the defaults of
        // ModelPart.
        eng::vec3 euler(0.0f);
        if (!readVec3(pj, "position", p.position, err) || !readVec3(pj, "rotation", euler, err) ||
            !readVec3(pj, "scale", p.scale, err))
            return err = label + ": " + err, false;
        p.rotation = eng::eulerToQuat(euler);
        m.parts.push_back(std::move(p));
    }
    m.updateMatrices();
    out = std::move(m);
    return true;
}

}  // namespace assets

// Assets live in the engine's library, so without an engine this fails with a message instead of
// reaching for it.
std::shared_ptr<assets::Model> eng::AssetTraits<assets::Model>::load(const std::string& name,
                                                                     std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to load model \"" + name + "\" for", nullptr;
    return assets::library().model(name, err);
}
