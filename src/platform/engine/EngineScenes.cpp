// The Engine's scenes and prefabs: the build list, reading scene and prefab files, loading,
// activating and unloading scenes, blocking or in the background.
#include <algorithm>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineInternal.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Settings.h"

namespace eng {

// ---- build list and scene files ------------------------------------------------------------

void Engine::loadBuildList() {
    // A missing file is passed over in silence, since a scene folder need not have a build list. A
    // file that is there but can't be read, parsed or recognised is logged and adds no names.
    auto readList = [this](const std::filesystem::path& file) {
        std::string text, why;
        const FileRead read = readTextFile(file, text, why);
        if (read == FileRead::Missing) return;
        Json j;
        if (read == FileRead::Failed || !parseJsonText(text, j, why)) {
            Log::error("\"" + file.string() + "\": " + why + "; no scenes are listed");
            return;
        }
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
            Log::error("\"" + file.string() + "\": expected {\"scenes\": [names in build order]}");
            return;
        }
        // Names are appended to those of the files read before, so a build index counts across all
        // lists. If the assets list holds two names, the first name of the next list gets index 2.
        // Entries that are not strings are skipped and take up no index.
        for (auto& s : j["scenes"])
            if (s.is_string()) buildScenes_.push_back(s.get<std::string>());
    };
    if (!options_.assetsDir.empty()) readList(options_.assetsDir / "scenes" / "build.json");
    for (auto& d : options_.extraSceneDirs) readList(d / "build.json");
}

int Engine::buildIndexOf(std::string_view name) const {
    // The first match wins, so a name listed twice has the index of its earlier entry.
    for (size_t i = 0; i < buildScenes_.size(); ++i)
        if (buildScenes_[i] == name) return static_cast<int>(i);
    return -1;
}

std::filesystem::path Engine::scenePath(const std::string& name) const {
    std::vector<std::filesystem::path> dirs;
    // The assets folder is searched before the extra ones, so a scene there hides one of the same
    // name elsewhere. An empty path is the answer for "no such scene", and callers test for it.
    if (!options_.assetsDir.empty()) dirs.push_back(options_.assetsDir / "scenes");
    for (auto& d : options_.extraSceneDirs) dirs.push_back(d);
    // Names come from the game's own literals and scene files, but never let one climb out.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return {};
    for (auto& d : dirs) {
        auto p = d / (name + ".json");
        if (isRegularFile(p)) return p;  // a name too long for the file system is simply no scene
    }
    return {};
}

std::shared_ptr<SceneData> Engine::readScene(const std::string& name) {
    auto path = scenePath(name);
    if (path.empty()) {
        // An unknown scene comes back as data with `error` set, not as null, so stageScene can
        // report it just like a file that failed to read.
        auto d = std::make_shared<SceneData>();
        d->name = name;
        d->error = "scene \"" + name + "\" is not part of the game";
        return d;
    }
    return readSceneFile(name, path.string());
}

std::shared_ptr<SceneData> Engine::prefabFile(const std::string& name, std::string& err) {
    // Only prefabs that were read without error are kept here, so a failed one is read again at
    // the next request.
    if (auto it = prefabFiles_.find(name); it != prefabFiles_.end()) return it->second;
    // Unlike scene names, prefab names may contain '/', which lets prefabs sit in subfolders such
    // as "doors/red".
    if (name.empty() || name.find("..") != std::string::npos || name.find('\\') != std::string::npos) {
        err = "bad prefab name \"" + name + "\"";
        return nullptr;
    }
    auto path = options_.assetsDir / "prefabs" / (name + ".json");
    if (!isRegularFile(path)) {
        err = "unknown prefab \"" + name + "\"";
        return nullptr;
    }
    auto d = readSceneFile(name, path.string());
    if (!d->error.empty()) {
        err = "prefab \"" + name + "\": " + d->error;
        return nullptr;
    }
    prefabFiles_[name] = d;
    return d;
}

GameObject* Engine::prefabTemplate(const std::string& name, std::string& err) {
    makeCurrent();
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    // The names under construction form a stack. If A holds B and B holds A, the stack is [A, B]
    // when A is asked for again, and the request fails here instead of recursing without end.
    if (std::find(templatesBeingBuilt_.begin(), templatesBeingBuilt_.end(), name) !=
        templatesBeingBuilt_.end()) {
        err = "prefab \"" + name + "\" refers to itself";
        return nullptr;
    }
    auto d = prefabFile(name, err);
    if (!d) return nullptr;
    if (!d->json.is_object() || !d->json.contains("object")) {
        err = "prefab \"" + name + "\" has no \"object\"";
        return nullptr;
    }
    templatesBeingBuilt_.push_back(name);
    SceneBuilder b(*this, "prefab \"" + name + "\" (" + d->file + ")", true);
    GameObject* root = nullptr;
    std::string why;
    bool ok = b.buildOne(d->json["object"], root, why);
    // The name is popped before the result is looked at, so a failed build doesn't make later
    // requests report a self reference.
    templatesBeingBuilt_.pop_back();
    if (!ok) {
        err = why;
        return nullptr;
    }
    // Stored only after a full build. Later calls return this same object, so it must stay
    // unchanged and alive as long as the entry does.
    templates_[name] = root;
    return root;
}

// ---- scenes ---------------------------------------------------------------------------------

void Engine::unloadScene() {
    // The roots are gathered as references first, because destroying objects can change
    // objectList_ and can take other gathered roots with it. Those read as null below and are
    // skipped.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : objectList_)
        if (o && !o->transform_.parent_ && o->scene_ != detail::kPersistentScene) roots.emplace_back(o);
    for (auto& r : roots)
        if (GameObject* o = r.get()) destroyNow(*o);
    // Empty slots are removed only once the destruction is over, and the flag that records them is
    // cleared together with them.
    std::erase(objectList_, nullptr);
    objectListHoles_ = false;
}

namespace {
std::string sceneLabel(const SceneData& data) {
    return "scene \"" + data.name + "\" (" + data.file + ")";
}
// Checks a scene file's shape and makes its objects, staged. Shared by activation and --validate.
bool stageScene(const SceneData& data, SceneBuilder& builder, std::vector<GameObject*>& roots,
                std::string& err) {
    // The comma expression sets `err` and then yields false. A read error is tested first because
    // the JSON is of no use in that case.
    if (!data.error.empty()) return err = data.error, false;
    const std::string what = sceneLabel(data);
    if (!data.json.is_object()) return err = what + ": expected an object with \"objects\"", false;
    // Unknown keys are refused so that a misspelt "objects" gives an error and not an empty scene.
    for (auto it = data.json.begin(); it != data.json.end(); ++it)
        if (it.key() != "objects" && it.key() != "environment")
            return err = what + ": unknown key '" + it.key() + "'", false;
    static const Json kEmpty = Json::array();
    // A scene without "objects" is valid and builds from the empty list. Both choices are const
    // lvalues, so the JSON is not copied.
    return builder.build(data.json.contains("objects") ? data.json["objects"] : kEmpty, roots, err);
}
}  // namespace

void Engine::activate(std::shared_ptr<SceneData> data) {
    SceneBuilder builder(*this, sceneLabel(*data), false);
    std::vector<GameObject*> roots;
    std::string err;
    // The new objects are staged before the old scene is touched, so a bad file costs one log line
    // and the current scene stays loaded.
    if (!stageScene(*data, builder, roots, err)) {
        Log::error(err);
        return;
    }
    const std::vector<GameObject*> created = builder.created();
    // The staged objects must not be in objectList_ yet, as this destroys every root there outside
    // the persistent scene. Registration therefore has to come after it.
    unloadScene();
    // Every activation takes a new handle, even when the same scene is loaded again. loadSceneNow
    // and loadSceneFromJson compare handles to tell success from failure. A scene outside the
    // build list gets index -1.
    scene_ = Scene{nextSceneHandle_++, data->name, buildIndexOf(data->name),
                   data->json.contains("environment") ? data->json["environment"] : Json::object()};
    time_.timeSinceLevelLoad = 0;
    // Parents come before their children in `created`, so the active flags resolve top-down.
    for (GameObject* o : created) registerLive(*o, scene_.handle);
    // Systems hear of the scene when its objects are registered but before the loop below wakes
    // them; sceneLoaded follows once the hooks have run.
    forEachSystem([&](Subsystem& s) { s.sceneActivating(*this, scene_); });
    for (GameObject* r : roots) {
        Ref<GameObject> ref(r);
        if (ref) callAwakeAndEnable(*r);
    }
    // The types' scene hooks, each once, in the order the scene first names them.
    std::vector<void (*)(Engine&)> hooks;
    // Hooks are gathered before the first one runs, so a hook that adds or destroys objects can't
    // disturb this walk. Objects of the persistent scene have another handle and don't contribute.
    for (const GameObject* o : objectList_)
        if (o && o->scene_ == scene_.handle)
            for (auto& c : o->components_)
                if (auto h = c->type_->sceneLoaded;
                    h && std::find(hooks.begin(), hooks.end(), h) == hooks.end())
                    hooks.push_back(h);
    for (auto h : hooks) h(*this);
    forEachSystem([&](Subsystem& s) { s.sceneLoaded(*this, scene_); });
}

std::string Engine::validateScene(const std::string& name) {
    return validateSceneData(*readScene(name));
}

std::string Engine::validateSceneData(const SceneData& data) {
    makeCurrent();
    SceneBuilder builder(*this, sceneLabel(data), false);
    std::vector<GameObject*> roots;
    std::string err;
    if (!stageScene(data, builder, roots, err)) return err;
    // Nothing goes live, so the running scene is unaffected. The staged objects are discarded in
    // reverse order of creation, which takes children before their parents.
    for (auto it = builder.created().rbegin(); it != builder.created().rend(); ++it) discardStaged(*it);
    return {};
}

bool Engine::loadSceneNow(const std::string& name) {
    makeCurrent();
    auto data = readScene(name);
    // activate returns nothing, so a changed handle is the sign that the scene was replaced.
    // Unlike loadScene, this swaps scenes inside the call, and objects of the old scene are gone
    // on return.
    const int before = scene_.handle;
    activate(data);
    return scene_.handle != before;
}

bool Engine::loadSceneFromJson(const std::string& name, const Json& json, const std::string& file) {
    makeCurrent();
    auto data = std::make_shared<SceneData>();
    data->name = name;
    // `file` is only a label for messages here; nothing is read from disk.
    data->file = file;
    data->json = json;
    const int before = scene_.handle;
    activate(data);
    return scene_.handle != before;
}

bool Engine::loadScene(const std::string& name) {
    if (scenePath(name).empty()) {
        Log::error("scene \"" + name + "\" is not part of the game");
        return false;
    }
    // Only the name is noted, and processSceneChange does the swap later, so the caller's own
    // objects survive this call. A second request before then replaces the first. True means that
    // the file exists, not that it will load.
    pendingBlockingLoad_ = name;
    return true;
}

bool Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildScenes_.size()) {
        Log::error("no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    return loadScene(buildScenes_[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = name;
    auto path = scenePath(name);
    if (path.empty()) {
        Log::error("scene \"" + name + "\" is not part of the game");
        // A failed request is finished at once and never becomes pending, so a caller that polls
        // for completion doesn't wait for it.
        op->done_ = true;
        op->failed_ = true;
        return op;
    }
    // The file is read and parsed on a worker thread; the objects are made on the main thread
    // when the scene activates.
    const std::string file = path.string();
    // The worker gets its own copies of both strings and no engine pointer, so it shares no engine
    // state with the main thread.
    op->future_ = std::async(std::launch::async, [name, file] { return readSceneFile(name, file); });
    pendingAsync_ = op;
    return op;
}

void Engine::processSceneChange() {
    if (!pendingBlockingLoad_.empty()) {
        // The request is taken out before activation, so a load asked for while the new scene
        // wakes up is kept for the next call. A blocking load goes first and returns, leaving a
        // background one pending.
        std::string name = std::move(pendingBlockingLoad_);
        pendingBlockingLoad_.clear();
        activate(readScene(name));
        return;
    }
    if (!pendingAsync_) return;
    AsyncOperation& op = *pendingAsync_;
    if (!op.data_ && op.future_.valid()) {
        // With deterministicLoads, get() blocks until the file is read, so the activation doesn't
        // depend on disk speed. Otherwise a zero wait just polls, and the frame goes on.
        if (options_.deterministicLoads ||
            op.future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            op.data_ = op.future_.get();
            // 0.9 stands for "read but not activated"; progress stays there for as long as
            // allowSceneActivation is false.
            op.progress_ = 0.9f;
        }
    }
    if (op.data_ && op.allowSceneActivation) {
        // `keep` holds the operation alive after the reset. The reset comes before activate so
        // that a background load started during activation isn't wiped out afterwards.
        auto keep = pendingAsync_;
        pendingAsync_.reset();
        activate(keep->data_);
        keep->progress_ = 1.0f;
        keep->done_ = true;
    }
}

}  // namespace eng
