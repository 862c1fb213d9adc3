/*
 * Finds assets by name, builds them on first request from JSON under the assets folder, and keeps
 * them so that later requests share the same object. Textures, sprites and materials come from
 * recipe indexes read once per library; meshes, height fields and models have a file each in
 * "models". Requests lead to one another, a material or sprite asking for its textures, while
 * mutex_ is held, so the same thread must be able to lock it again. A failure returns null with a
 * reason in err and is not remembered, so the next request tries again.
 */
#include "platform/assets/AssetLibrary.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/assets/TextureRecipe.h"
#include "platform/engine/DiskCache.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

namespace assets {

namespace fs = std::filesystem;

namespace {

// JSON files of a folder in name order, so that "first definition wins" means the same thing on
// every machine.
std::vector<fs::path> jsonFiles(const fs::path& dir) {
    // The error_code overloads make a missing or unreadable folder give an empty list instead of
    // an exception. The sort is needed because directory_iterator promises no order.
    std::vector<fs::path> out;
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return out;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

bool readJsonFile(const fs::path& file, eng::Json& out, std::string& err) {
    std::string text;
    // The comma expression sets err first and then returns false; this form is used for failures
    // throughout.
    if (eng::readTextFile(file, text, err) != eng::FileRead::Ok) return err = "cannot be read: " + err, false;
    if (!eng::parseJsonText(text, out, err, 64)) {
        if (err.starts_with("not valid JSON")) err = "malformed JSON";
        return false;
    }
    return true;
}

}  // namespace

AssetLibrary::AssetLibrary() {
    // Without an engine the fields keep their defaults, so a library can still be constructed on
    // its own.
    if (eng::Engine::exists()) {
        dir_ = eng::Engine::current().options().assetsDir;
        cacheDir_ = eng::Engine::current().options().cacheDir;
        pixels_ = eng::Engine::current().options().texturePixels;
    }
}

AssetLibrary::AssetLibrary(fs::path assetsDir) : dir_(std::move(assetsDir)) {}

AssetLibrary& library() {
    return eng::engine().system<AssetLibrary>();
}

bool AssetLibrary::validName(const std::string& name, const char* kind, std::string& err) const {
    // Names become file names for models: nothing that could leave the assets folder.
    bool ok = !name.empty() && name.size() <= 128 && name[0] != '.';
    // The cast matters because std::isalnum is undefined for negative char values. Slashes,
    // backslashes and colons fail here and a leading dot fails above, so "../x" is refused while
    // "Old Barn.2" passes.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.'))
            ok = false;
    if (!ok) err = std::string("\"") + name + "\" is not a valid " + kind + " name";
    return ok;
}

// ---- indexes ----------------------------------------------------------------------------

void AssetLibrary::indexTextures() {
    if (texturesIndexed_) return;
    // Set before reading, so a bad file is reported once and not again on each lookup. Files added
    // or changed later are not noticed by this library.
    texturesIndexed_ = true;
    for (const fs::path& file : jsonFiles(dir_ / "textures")) {
        eng::Json j;
        std::string err;
        const std::string where = "textures file \"" + file.string() + "\"";
        if (!readJsonFile(file, j, err)) {
            eng::Log::error(where + ": " + err);
            continue;
        }
        if (!j.is_object()) {
            eng::Log::error(where + ": expected {\"textures\": {...}, \"sprites\": {...}}");
            continue;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "textures" && it.key() != "sprites" && it.key() != "about")
                eng::Log::error(where + ": unknown key '" + it.key() + "'");
        // Adds one section of the file to its index; a missing section is fine. Textures and
        // sprites have separate maps, so one name may be in both. A repeated name within a map is
        // logged along with the file that defined it first, and the earlier recipe stays.
        auto take = [&](const char* key, std::map<std::string, Recipe>& into) {
            if (!j.contains(key)) return;
            if (!j[key].is_object()) {
                eng::Log::error(where + ": '" + key + "' must be an object of names");
                return;
            }
            for (auto it = j[key].begin(); it != j[key].end(); ++it) {
                if (into.count(it.key())) {
                    eng::Log::error(where + ": \"" + it.key() + "\" is already defined in " +
                                    into[it.key()].file);
                    continue;
                }
                into[it.key()] = Recipe{it.value(), file.string()};
            }
        };
        take("textures", textureRecipes_);
        take("sprites", spriteRecipes_);
    }
}

void AssetLibrary::indexMaterials() {
    if (materialsIndexed_) return;
    materialsIndexed_ = true;
    for (const fs::path& file : jsonFiles(dir_ / "materials")) {
        eng::Json j;
        std::string err;
        const std::string where = "materials file \"" + file.string() + "\"";
        if (!readJsonFile(file, j, err)) {
            eng::Log::error(where + ": " + err);
            continue;
        }
        if (!j.is_object() || !j.contains("materials") || !j["materials"].is_object()) {
            eng::Log::error(where + ": expected {\"materials\": {name: {...}}}");
            continue;
        }
        for (auto it = j["materials"].begin(); it != j["materials"].end(); ++it) {
            if (materialRecipes_.count(it.key())) {
                eng::Log::error(where + ": \"" + it.key() + "\" is already defined in " +
                                materialRecipes_[it.key()].file);
                continue;
            }
            materialRecipes_[it.key()] = Recipe{it.value(), file.string()};
        }
    }
}

// ---- textures and sprites -----------------------------------------------------------------

std::shared_ptr<Texture> AssetLibrary::texture(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    indexTextures();
    auto r = textureRecipes_.find(name);
    if (r == textureRecipes_.end()) return err = "unknown texture \"" + name + "\"", nullptr;
    auto t = std::make_shared<Texture>();
    std::string why;
    // Noise-heavy recipes take milliseconds each; the pixels of an unchanged recipe are read back.
    const eng::DiskCache cache(cacheDir_);
    // The key comes from the recipe's content and kTextureFormat, not from the texture's name, so
    // an edited recipe looks for a different entry instead of reading back its old pixels.
    const uint64_t key = eng::recipeHash(r->second.json.dump(), kTextureFormat);
    bool kept = false;
    // With pixels_ off the disk cache is neither read nor written: kept is set straight after the
    // build, which skips the block that stores the pixels.
    if (!pixels_) {
        if (!buildTexture(r->second.json, name, *t, why, false))
            return err = "texture \"" + name + "\" (" + r->second.file + "): " + why, nullptr;
        kept = true;
    } else if (auto bytes = cache.load("textures", key)) {
        eng::CacheReader rd(*bytes);
        int w = 0, h = 0;
        // A cached entry is used only if it is whole: both sides in range before they are
        // multiplied, then w * h * 4 values and nothing after them. A 64 by 32 texture must have
        // 8192. Anything else leaves kept false, and the texture is rebuilt and stored again.
        if (rd.value(w) && rd.value(h) && w > 0 && h > 0 && w <= kMaxTextureSide && h <= kMaxTextureSide &&
            rd.array(t->rgba, uint64_t(w) * h * 4) && rd.done() && t->rgba.size() == size_t(w) * h * 4) {
            t->name = name, t->width = w, t->height = h;
            kept = true;
        }
    }
    if (!kept) {
        if (!buildTexture(r->second.json, name, *t, why))
            return err = "texture \"" + name + "\" (" + r->second.file + "): " + why, nullptr;
        eng::CacheWriter wr;
        wr.value(t->width);
        wr.value(t->height);
        wr.array(t->rgba);
        cache.store("textures", key, wr.bytes);
    }
    textures_[name] = t;
    return t;
}

std::shared_ptr<Sprite> AssetLibrary::sprite(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    indexTextures();
    auto s = std::make_shared<Sprite>();
    s->name = name;
    auto r = spriteRecipes_.find(name);
    // A sprite recipe takes precedence over a texture of the same name. The call to texture below
    // locks mutex_ a second time on this thread.
    if (r == spriteRecipes_.end()) {
        // A texture stands for the sprite that covers all of it.
        std::string terr;
        s->texture = texture(name, terr);
        if (!s->texture) {
            // A texture that exists but failed to build passes on its own error; a name found
            // nowhere is reported as an unknown sprite, since that is what the caller asked for.
            err = textureRecipes_.count(name) || textures_.count(name) ? terr
                                                                       : "unknown sprite \"" + name + "\"";
            return nullptr;
        }
        s->width = s->texture->width;
        s->height = s->texture->height;
    } else {
        const eng::Json& j = r->second.json;
        const std::string where = "sprite \"" + name + "\" (" + r->second.file + "): ";
        if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string())
            return err = where + "'texture': expected a texture name", nullptr;
        s->texture = texture(j["texture"].get<std::string>(), err);
        if (!s->texture) return err = where + err, nullptr;
        // Without a "rect" the sprite covers the whole texture.
        int rect[4] = {0, 0, s->texture->width, s->texture->height};
        if (j.contains("rect")) {
            const eng::Json& rj = j["rect"];
            if (!rj.is_array() || rj.size() != 4)
                return err = where + "'rect': expected [x, y, width, height]", nullptr;
            for (int i = 0; i < 4; ++i) {
                if (!rj[i].is_number_integer()) return err = where + "'rect': expected whole pixels", nullptr;
                rect[i] = rj[i].get<int>();
            }
        }
        // The right and bottom edges may touch the texture's border: in a texture 64 wide, x 48
        // with width 16 ends at 64 and passes, while width 17 is refused.
        if (rect[0] < 0 || rect[1] < 0 || rect[2] <= 0 || rect[3] <= 0 ||
            rect[0] + rect[2] > s->texture->width || rect[1] + rect[3] > s->texture->height)
            return err = where + "'rect' lies outside its texture", nullptr;
        s->x = rect[0], s->y = rect[1], s->width = rect[2], s->height = rect[3];
    }
    sprites_[name] = s;
    return s;
}

bool AssetLibrary::addTexture(std::shared_ptr<Texture> t) {
    std::lock_guard lock(mutex_);
    if (!t || t->name.empty()) return false;
    // The index has to be loaded first, or a texture made in code could take a name that a recipe
    // file defines but that nobody has asked for yet.
    indexTextures();
    if (textures_.count(t->name) || textureRecipes_.count(t->name)) return false;
    // std::move is only a cast; the pointer is emptied inside the assignment, after t->name has
    // been read for the key.
    textures_[t->name] = std::move(t);
    return true;
}

// ---- materials --------------------------------------------------------------------------

MaterialRef AssetLibrary::material(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    indexMaterials();
    auto r = materialRecipes_.find(name);
    if (r == materialRecipes_.end()) return err = "unknown material \"" + name + "\"", nullptr;
    const eng::Json& j = r->second.json;
    const std::string where = "material \"" + name + "\" (" + r->second.file + "): ";
    if (!j.is_object()) return err = where + "expected an object", nullptr;
    auto m = std::make_shared<Material>(name);
    // Keys set properties one at a time on a material that is not yet in materials_, so an error
    // halfway through drops it and no caller sees it partly set up.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "about") continue;
        if (k == "color") {
            eng::Color c;
            if (!readColor(it.value(), c, err)) return err = where + "'color': " + err, nullptr;
            m->setColor(c);
        } else if (k == "tiling") {
            eng::vec2 t;
            // Fills two floats starting at t.x, relying on y lying directly after x in the vector.
            if (!eng::readNumbers(it.value(), &t.x, 2, err)) return err = where + "'tiling': " + err, nullptr;
            m->setTiling(t);
        } else if (k == "unlit") {
            if (!it.value().is_boolean()) return err = where + "'unlit': expected true or false", nullptr;
            m->setUnlit(it.value().get<bool>());
        } else if (!k.empty() && k[0] == '_') {
            // A null texture property counts as not given, so the material is left as constructed
            // for it.
            if (it.value().is_null()) continue;
            if (!it.value().is_string()) return err = where + "'" + k + "': expected a texture name", nullptr;
            auto t = texture(it.value().get<std::string>(), err);
            if (!t) return err = where + "'" + k + "': " + err, nullptr;
            m->setTexture(k, t);
        } else {
            return err = where + "unknown key '" + k + "'", nullptr;
        }
    }
    materials_[name] = m;
    return m;
}

bool AssetLibrary::addMaterial(MaterialRef m) {
    std::lock_guard lock(mutex_);
    if (!m || m->name().empty()) return false;
    // Recipe names are reserved even before they are built, as in addTexture, so the index must be
    // complete before the check.
    indexMaterials();
    if (materials_.count(m->name()) || materialRecipes_.count(m->name())) return false;
    materials_[m->name()] = std::move(m);
    return true;
}

// ---- meshes, terrains and models ------------------------------------------------------------

bool AssetLibrary::readModelFile(const std::string& name, eng::Json& out, std::string& err) {
    const fs::path file = dir_ / "models" / (name + ".json");
    std::error_code ec;
    // The exact text "not found" is a signal: heightField, mesh and model compare against it to
    // name the kind of asset that is unknown. Other errors reach the user as they are, so
    // rewording this means changing those callers too.
    if (dir_.empty() || !fs::is_regular_file(file, ec)) return err = "not found", false;
    if (!readJsonFile(file, out, err)) return err = "\"" + file.string() + "\": " + err, false;
    return true;
}

std::shared_ptr<HeightField> AssetLibrary::terrain(const std::string& name, const eng::Json& file,
                                                   std::string& err) {
    // Callers hold mutex_ and have checked that the file is an object with "terrain"; indexing a
    // const JSON object by a missing key is undefined. The field is stored only once it has been
    // built.
    auto hf = std::make_shared<HeightField>();
    if (!buildHeightField(file["terrain"], name, *hf, err))
        return err = "terrain \"" + name + "\": " + err, nullptr;
    heightFields_[name] = hf;
    return hf;
}

std::shared_ptr<HeightField> AssetLibrary::heightField(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = heightFields_.find(name); it != heightFields_.end()) return it->second;
    if (!validName(name, "height field", err)) return nullptr;
    eng::Json j;
    // Stays empty when the file was read but holds no terrain, so asking for a plain model here
    // gives "unknown height field" rather than a blank error.
    std::string why;
    if (!readModelFile(name, j, why) || !j.is_object() || !j.contains("terrain"))
        return err = why == "not found" || why.empty() ? "unknown height field \"" + name + "\"" : why,
               nullptr;
    return terrain(name, j, err);
}

MeshRef AssetLibrary::mesh(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    // Primitives are tried before the name check and the disk, so a model file with a primitive's
    // name can't be reached as a mesh.
    if (MeshRef prim = makePrimitive(name)) {
        meshes_[name] = prim;
        return prim;
    }
    if (!validName(name, "mesh", err)) return nullptr;
    // A height field that is already loaded is reused, so the mesh and callers of heightField
    // share one object. The file is still read below, because "uvScale" is taken from it and not
    // from the field.
    std::shared_ptr<HeightField> hf;
    if (auto it = heightFields_.find(name); it != heightFields_.end()) hf = it->second;
    eng::Json j;
    std::string why;
    if (!readModelFile(name, j, why))
        return err = why == "not found" ? "unknown mesh \"" + name + "\"" : why, nullptr;
    if (!j.is_object() || !j.contains("terrain"))
        return err = "\"" + name + "\" is a model, not a mesh (name it as the renderer's model)", nullptr;
    if (!hf) hf = terrain(name, j, err);
    if (!hf) return nullptr;
    eng::vec2 uvScale(1, 1);
    const eng::Json& t = j["terrain"];
    if (t.contains("uvScale")) {
        // A single number scales both directions, so 4 means (4, 4); otherwise two numbers are
        // expected.
        if (t["uvScale"].is_number())
            uvScale = eng::vec2(t["uvScale"].get<float>());
        else if (!eng::readNumbers(t["uvScale"], &uvScale.x, 2, err))
            return err = "terrain \"" + name + "\": 'uvScale': " + err, nullptr;
    }
    MeshRef m = makeTerrainMesh(hf, uvScale);
    meshes_[name] = m;
    return m;
}

ModelRef AssetLibrary::model(const std::string& name, std::string& err) {
    std::lock_guard lock(mutex_);
    if (auto it = models_.find(name); it != models_.end()) return it->second;
    if (!validName(name, "model", err)) return nullptr;
    eng::Json j;
    std::string why;
    if (!readModelFile(name, j, why))
        return err = why == "not found" ? "unknown model \"" + name + "\"" : why, nullptr;
    auto m = std::make_shared<Model>();
    // The builder is handed this library while mutex_ is held, so any request it makes from this
    // thread locks again. The model is stored only after it succeeds.
    if (!buildModel(j, name, *this, *m, why))
        return err = "model \"" + name + "\" (" + (dir_ / "models" / (name + ".json")).string() + "): " + why,
               nullptr;
    models_[name] = m;
    return m;
}

// ---- listings -----------------------------------------------------------------------------

std::vector<std::string> AssetLibrary::textureNames() {
    std::lock_guard lock(mutex_);
    indexTextures();
    std::vector<std::string> out;
    // Lists recipes whether built or not, then textures added from code. Built recipes are in both
    // maps, hence the count test, and the sort merges the two runs into one order.
    for (auto& [n, r] : textureRecipes_) out.push_back(n);
    for (auto& [n, t] : textures_)
        if (!textureRecipes_.count(n)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> AssetLibrary::spriteNames() {
    std::lock_guard lock(mutex_);
    indexTextures();
    std::vector<std::string> out;
    // The map is already in name order, so no sort is needed. Textures that can stand in for
    // sprites are not listed.
    for (auto& [n, r] : spriteRecipes_) out.push_back(n);
    return out;
}

std::vector<std::string> AssetLibrary::materialNames() {
    std::lock_guard lock(mutex_);
    indexMaterials();
    std::vector<std::string> out;
    for (auto& [n, r] : materialRecipes_) out.push_back(n);
    for (auto& [n, m] : materials_)
        if (!materialRecipes_.count(n)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> AssetLibrary::modelNames() {
    // Reads the folder afresh on each call and touches none of the maps, so it takes no lock.
    // Terrain files sit in the same folder and are listed too.
    std::vector<std::string> out;
    for (const fs::path& f : jsonFiles(dir_ / "models")) out.push_back(f.stem().string());
    return out;
}

// ---- what there is to upload ---------------------------------------------------------------

AssetLibrary::Loaded AssetLibrary::loaded() {
    std::lock_guard lock(mutex_);
    Loaded out;
    // Meshes and textures are listed once per object, by address, however many names or owners
    // lead to them. The lambdas below hide the member functions of the same names, so calling them
    // gathers what is in memory and loads nothing.
    std::set<const void*> seen;
    auto mesh = [&](const MeshRef& m) {
        if (m && seen.insert(m.get()).second) out.meshes.push_back(m);
    };
    auto texture = [&](const std::shared_ptr<Texture>& t) {
        if (t && seen.insert(t.get()).second) out.textures.push_back(t);
    };
    auto material = [&](const MaterialRef& m) {
        if (m)
            for (const auto& [property, t] : m->textures()) texture(t);
    };
    for (const auto& [name, m] : meshes_) mesh(m);
    // Parts can hold meshes and materials that have no entry in the library's own maps, so models
    // are walked as well. Materials are not returned themselves, only searched for textures.
    for (const auto& [name, model] : models_) {
        if (!model) continue;
        material(model->material);
        for (const ModelPart& p : model->parts) {
            mesh(p.mesh);
            material(p.material);
        }
    }
    for (const auto& [name, m] : materials_) material(m);
    for (const auto& [name, t] : textures_) texture(t);
    for (const auto& [name, s] : sprites_)
        if (s) texture(s->texture);
    return out;
}

}  // namespace assets

std::shared_ptr<assets::Mesh> eng::AssetTraits<assets::Mesh>::load(const std::string& name,
                                                                   std::string& err) {
    // library() needs a running engine, so its absence is turned into an ordinary load error
    // first.
    if (!eng::Engine::exists()) return err = "no engine to load mesh \"" + name + "\" for", nullptr;
    return assets::library().mesh(name, err);
}

std::shared_ptr<assets::HeightField> eng::AssetTraits<assets::HeightField>::load(const std::string& name,
                                                                                 std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to load height field \"" + name + "\" for", nullptr;
    return assets::library().heightField(name, err);
}
