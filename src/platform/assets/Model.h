#pragma once
// Composite models: a few primitive parts, each with a material or colour and a transform
// relative to the model (or to an earlier part). One file per model in assets/models/, named
// after it (assets/models/Deer.json is the model "Deer"):
//
//   { "about": "a red deer stag",
//     "material": "Fur_Deer",                  default material of the parts (optional)
//     "color": "#ffffff",                      default tint of the parts (optional)
//     "parts": [
//       { "name": "body", "mesh": "capsule", "position": [0, 1.1, 0], "rotation": [90, 0, 0],
//         "scale": [0.55, 0.6, 0.55] },
//       { "name": "head", "parent": "neck", "mesh": "sphere", "position": [0, 0.5, 0.1] },
//       { "name": "antler_l", "parent": "head", "mesh": "cylinder", "material": null,
//         "color": "#d9c9a3", "scale": [0.05, 0.3, 0.05] } ] }
//
// A model may add "shapes": { name: smooth shape (see BlobMesh.h), ... }, meshed when the model is
// built; a part's "mesh" names one of them or else a primitive (see Mesh.h); "material" names a material (null: none, so only
// the colour shows); "parent" names an earlier part whose transform it is relative to. Rotations
// are Euler degrees like everywhere else.
//
// A terrain is a model too: { "terrain": { ...see buildHeightField... }, "material": "Grass" }
// gives a one-part model whose mesh is the height field's (and the mesh asset of the same name).
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/engine/Reflection.h"

namespace assets {

struct ModelPart {
    std::string name;
    MeshRef mesh;
    MaterialRef material;            // may be empty: the colour alone
    bool usesModelMaterial = false;  // took the model's default material (a renderer's material replaces it)
    eng::Color color{1, 1, 1, 1};
    int parent = -1;  // index of an earlier part, or -1 for the model root
    eng::vec3 position{0.0f};
    eng::quat rotation{1, 0, 0, 0};
    eng::vec3 scale{1.0f};
    glm::mat4 local{1.0f};  // parent chain folded in: part space to model space
};

struct Model {
    std::string name;
    MaterialRef material;  // the default material (what a renderer's sharedMaterial() is)
    std::vector<ModelPart> parts;
    Bounds bounds;  // of every part, in model space

    int findPart(const std::string& partName) const;
    // Recomputes every part's `local` from position, rotation, scale and parent (after posing).
    void updateMatrices();
};

using ModelRef = std::shared_ptr<Model>;

class AssetLibrary;

// Builds a model from its file's JSON, looking materials and meshes up in `library`. False with
// `err` naming the part and the key on a bad description.
bool buildModel(const eng::Json& desc, const std::string& name, AssetLibrary& library, Model& out,
                std::string& err);

}  // namespace assets

template <>
struct eng::AssetTraits<assets::Model> {
    static constexpr const char* kind = "model";
    static std::shared_ptr<assets::Model> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::Model& m) { return m.name; }
};
