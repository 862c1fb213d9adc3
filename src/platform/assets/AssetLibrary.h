#pragma once
// The assets of one engine: textures, sprites, materials, meshes, models and height
// fields, by name, each made once on first use and then shared (the same name is the same
// instance until the engine goes away).
//
// Where they come from, under the engine's assets folder:
//   textures/*.json   { "textures": { name: recipe, ... },            (TextureRecipe.h)
//                       "sprites":  { name: { "texture": t, "rect": [x, y, w, h] }, ... } }
//   materials/*.json  { "materials": { name: { ... }, ... } }          (Material.h)
//   models/<Name>.json                                                 (Model.h)
// Meshes are the primitives (Mesh.h) and the terrains of model files; every texture is also a
// sprite of its own name.
//
// A file that cannot be read is skipped with one error line naming it; a name defined twice
// keeps its first definition, with an error line. Lookups of unknown names fail with `err` set
// ("unknown texture \"x\"") and log nothing: the caller (a scene file's field, usually) reports
// it once.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Model.h"
#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"

namespace assets {

class AssetLibrary : public eng::Subsystem {
public:
    AssetLibrary();  // the live engine's assets folder
    explicit AssetLibrary(std::filesystem::path assetsDir);

    const std::filesystem::path& assetsDir() const { return dir_; }
    // Where generated meshes are kept between runs (empty: nowhere).
    const std::filesystem::path& cacheDir() const { return cacheDir_; }
    void setCacheDir(std::filesystem::path dir) { cacheDir_ = std::move(dir); }
    // Whether textures get their pixels (the engine's texturePixels option; off headless).
    void setTexturePixels(bool on) { pixels_ = on; }

    std::shared_ptr<Texture> texture(const std::string& name, std::string& err);
    std::shared_ptr<Sprite> sprite(const std::string& name, std::string& err);
    MaterialRef material(const std::string& name, std::string& err);
    MeshRef mesh(const std::string& name, std::string& err);
    ModelRef model(const std::string& name, std::string& err);
    std::shared_ptr<HeightField> heightField(const std::string& name, std::string& err);

    // Assets made in code (web images, tests). False, and nothing changes, when the name is
    // empty or already known.
    bool addTexture(std::shared_ptr<Texture> t);
    bool addMaterial(MaterialRef m);

    // Everything made so far that a GPU draws from: every mesh (model parts' included) and every
    // texture (materials' and sprites' included), each once. The window uploads these while a
    // scene loads, so that nothing the scene holds is first uploaded in the middle of play.
    struct Loaded {
        std::vector<MeshRef> meshes;
        std::vector<std::shared_ptr<Texture>> textures;
    };
    Loaded loaded();

    // Every name that can be asked for, sorted.
    std::vector<std::string> textureNames();
    std::vector<std::string> spriteNames();  // the named sprites (not the whole-texture ones)
    std::vector<std::string> materialNames();
    std::vector<std::string> modelNames();

private:
    struct Recipe {
        eng::Json json;
        std::string file;
    };
    void indexTextures();
    void indexMaterials();
    bool validName(const std::string& name, const char* kind, std::string& err) const;
    bool readModelFile(const std::string& name, eng::Json& out, std::string& err);
    std::shared_ptr<HeightField> terrain(const std::string& name, const eng::Json& file, std::string& err);

    std::filesystem::path dir_;
    std::filesystem::path cacheDir_;
    bool pixels_ = true;  // false in a run that draws nothing: textures carry their size only
    std::recursive_mutex mutex_;  // model building reaches back in for materials and meshes
    bool texturesIndexed_ = false, materialsIndexed_ = false;
    std::map<std::string, Recipe> textureRecipes_, spriteRecipes_, materialRecipes_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, std::shared_ptr<Sprite>> sprites_;
    std::map<std::string, MaterialRef> materials_;
    std::map<std::string, MeshRef> meshes_;
    std::map<std::string, ModelRef> models_;
    std::map<std::string, std::shared_ptr<HeightField>> heightFields_;
};

// The asset library of the live engine.
AssetLibrary& library();

}  // namespace assets
