#pragma once
// The engine: owns every object, the scenes, the clock, the routines and the subsystems, and
// runs the frame loop in this order:
//    1. time advances (scaled delta = delta x timeScale)
//    2. a scene whose load was allowed to activate (or a blocking load) replaces the current one
//    3. input is polled, then the subsystems' frame start (web results, ads)
//    4. fixed steps of 0.02 scaled seconds: physics, then trigger and collision callbacks
//    5. start of components not yet started      6. update of all
//    7. routines and delayed calls that are due  8. late systems: navigation, animation, tweens, fader
//    9. lateUpdate                              10. pending destroys
//   11. render and onGUI (window mode only)     12. the settings store is written if it changed
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Config.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RunState.h"

namespace eng {

class Settings;
struct SceneData;

struct EngineOptions {
    Config config;                    // installation settings (addresses, switches)
    std::filesystem::path assetsDir;  // holds scenes/, prefabs/, audio/ ...
    // Further folders searched for scene files (test fixtures); a build.json in one of them
    // appends its scenes to the build list.
    std::vector<std::filesystem::path> extraSceneDirs;
    std::filesystem::path settingsFile;             // empty: the settings store lives in memory only
    std::filesystem::path cacheDir;                 // generated art kept by its recipe's hash; empty: none kept
    bool texturePixels = true;                      // false: textures carry their size only (nothing is drawn)
    double headlessDelta = 1.0 / 60.0;              // the fixed frame step of the headless driver
    bool deterministicLoads = true;                 // background loads finish by the next frame
    uint64_t seed = RandomGenerator::kDefaultSeed;  // of the run's generator (eng::Random)
};

struct Scene {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    Json environment;  // free-form scene settings: sky, light, navigation bake ...
};

// A background scene load. Progress stops at exactly 0.9 while activation is held; once allowed,
// the scene activates at the start of a later frame and the operation is done.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    std::shared_ptr<SceneData> data_;
    std::future<std::shared_ptr<SceneData>> future_;
};

// Engine-wide services with a part in the frame loop (physics, navigation, audio ...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void beginFrame(Engine&) {}
    virtual void fixedStep(Engine&, float /*dt*/) {}
    virtual void lateFrame(Engine&, float /*dt*/) {}
    // The new scene's objects exist and can be found, but none has been woken yet.
    virtual void sceneActivating(Engine&, const Scene&) {}
    // Every object of the new scene has been woken.
    virtual void sceneLoaded(Engine&, const Scene&) {}
    virtual void shutdown(Engine&) {}
};

struct TimeState {
    double time = 0;  // scaled seconds since start
    double unscaledTime = 0;
    double timeSinceLevelLoad = 0;  // scaled
    float deltaTime = 0;            // scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    double fixedAccumulator = 0;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine: the one made or used last. Each engine is a run of its own, and several
    // may exist at once (tests); making one, stepping it, loading into it, building objects in
    // it or making one of its subsystems makes it the live one, which the game's shortcuts
    // (eng::engine(), Time, Random, the class-level instances) then reach. When the live one
    // goes, the newest engine left takes its place.
    static Engine& current();
    static bool exists();
    void makeCurrent();
    // A number of its own for every engine made in this process, never reused; and the engine
    // of such a number while it lives (null once it has gone), for holders that may outlive it.
    uint64_t runNumber() const { return runNumber_; }
    static Engine* ofRun(uint64_t runNumber);

    const EngineOptions& options() const { return options_; }
    TimeState& time() { return time_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    Settings& settings() { return *settings_; }
    Config& config() { return config_; }
    // This run's state: the class-level values and instances of the game (see RunState.h).
    RunState& runState() { return runState_; }
    RandomGenerator& random() { return random_; }

    // ---- frame loop ----
    // One frame of `delta` real seconds (the window driver clamps it to 0.1 s).
    void frame(double delta);
    // One headless frame of the fixed step.
    void step() { frame(options_.headlessDelta); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Headless frames until `seconds` of real (unscaled) time have passed.
    void runSeconds(double seconds);
    // Calls onGUI of every live component that has one (the window driver does this every
    // frame; tests call it to read the labels).
    void guiPass();
    void setRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }

    // ---- objects ----
    GameObject* createObject(std::string name = "GameObject");
    void destroy(GameObject* obj, float delay = 0.0f);
    void destroy(Component* c);
    // Copies `source` and its children with their current field values; references inside the
    // copied tree point into the copy. The copy is a new root of the active scene.
    GameObject* instantiate(const GameObject& source);
    GameObject* instantiate(const GameObject& source, const vec3& position, const quat& rotation);
    void dontDestroyOnLoad(GameObject* obj);

    // ---- finding ----
    // Live objects in creation order.
    const std::vector<GameObject*>& objects() const { return objectList_; }
    template <class T>
    T* findObjectOfType() const {
        for (GameObject* o : objectList_) {
            if (!o->activeInHierarchy() || o->destroyPending()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (GameObject* o : objectList_) {
            if (!o->activeInHierarchy() || o->destroyPending()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;  // active ones
    // "Canvas/TimeOverDG/Restart": a root by name, then children by name; inactive ones included.
    GameObject* findByPath(std::string_view path) const;
    std::string pathOf(const GameObject& obj) const;

    // ---- scenes ----
    const Scene& activeScene() const { return scene_; }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    int buildIndexOf(std::string_view name) const;
    // Loads now, replacing every loaded scene except surviving objects. For start-up and tools;
    // during play use loadScene. False with an error line when the scene is missing or bad.
    bool loadSceneNow(const std::string& name);
    bool loadSceneFromJson(const std::string& name, const Json& json, const std::string& file = "<memory>");
    // Blocking load requested during play: done at the start of the next frame.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    // The scene a blocking load will bring at the start of the next frame; empty when none.
    const std::string& pendingSceneLoad() const { return pendingBlockingLoad_; }
    // Background load with held activation.
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    std::filesystem::path scenePath(const std::string& name) const;
    // Builds a scene's objects without bringing them to life, then discards them. Returns the
    // error line, or an empty string when the scene is good.
    std::string validateScene(const std::string& name);
    // The same for a scene already read (or made from text with parseSceneText).
    std::string validateSceneData(const SceneData& data);

    // Prefabs: the parsed file, and the template object built from it once (never live; copy it
    // with instantiate).
    std::shared_ptr<SceneData> prefabFile(const std::string& name, std::string& err);
    GameObject* prefabTemplate(const std::string& name, std::string& err);

    // ---- subsystems ----
    template <class S>
    S& system() {
        auto it = systemIndex_.find(std::type_index(typeid(S)));
        if (it != systemIndex_.end()) return static_cast<S&>(*systems_[it->second]);
        makeCurrent();  // a subsystem may set itself up from the live engine
        systems_.push_back(std::make_unique<S>());
        systemIndex_[std::type_index(typeid(S))] = systems_.size() - 1;
        return static_cast<S&>(*systems_.back());
    }
    template <class S>
    S* findSystem() {
        auto it = systemIndex_.find(std::type_index(typeid(S)));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(systems_[it->second].get());
    }

    // Called from the fixed-step systems for the hooks they dispatch.
    bool inFrame() const { return inFrame_; }

    // ---- used by GameObject/Component ----
    void activationChanged(GameObject& obj);
    void componentEnabledChanged(Component& c);
    Component* addComponentTo(GameObject& obj, const TypeInfo& type);
    void callAwakeAndEnable(GameObject& obj);
    void discardStaged(GameObject* obj);

private:
    friend class SceneBuilder;
    friend struct SceneData;
    struct HookList {
        std::vector<Component*> items;
        bool holes = false;
        void add(Component* c, int& slot);
        void remove(int& slot);
        void compact(int Component::*slot);
    };

    // Subsystems may be created while these run (a tween made from a fader step): walk by index.
    template <class F>
    void forEachSystem(F&& f) {
        for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    }
    GameObject* newObject(std::string name, bool live);
    void registerLive(GameObject& obj, int sceneHandle);
    void setLiveComponent(Component& c, bool live);
    void updateHierarchyActive(GameObject& obj, bool parentActive, std::vector<GameObject*>& changed);
    void destroyNow(GameObject& obj);
    void destroyComponentNow(Component& c);
    void runStarts();
    void runList(HookList& list, int Component::*slot, void (Component::*hook)());
    void processPendingDestroys();
    void processSceneChange();
    void activate(std::shared_ptr<SceneData> data);
    void unloadScene();
    void loadBuildList();
    std::shared_ptr<SceneData> readScene(const std::string& name);
    GameObject* cloneTree(const GameObject& src, Transform* parent,
                          std::unordered_map<Object*, Object*>& map);

    EngineOptions options_;
    RunState runState_;  // before the objects, whose teardown may still read it
    RandomGenerator random_;
    uint64_t runNumber_ = 0;
    TimeState time_;
    Input input_;
    Scheduler scheduler_;
    Config config_;
    std::unique_ptr<Settings> settings_;
    std::vector<std::unique_ptr<GameObject>> owned_;  // every object, live or staged
    std::vector<GameObject*> objectList_;             // live objects in creation order
    bool objectListHoles_ = false;
    HookList updates_, lates_, guis_;
    std::vector<Ref<Component>> pendingStart_;
    struct PendingDestroy {
        double due;
        Ref<GameObject> obj;
        Ref<Component> comp;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    Scene scene_;
    int nextSceneHandle_ = 2;  // 1 is the scene of surviving objects
    std::vector<std::string> buildScenes_;
    std::string pendingBlockingLoad_;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    std::vector<std::unique_ptr<Subsystem>> systems_;
    std::unordered_map<std::type_index, size_t> systemIndex_;
    std::function<void()> renderHook_;
    std::unordered_map<std::string, std::shared_ptr<SceneData>> prefabFiles_;
    std::unordered_map<std::string, GameObject*> templates_;
    std::vector<std::string> templatesBeingBuilt_;
    bool inFrame_ = false;
};

// Shortcuts for game code, on the live engine.
inline Engine& engine() {
    return Engine::current();
}
template <class T>
T* findObjectOfType() {
    return Engine::current().findObjectOfType<T>();
}
template <class T>
std::vector<T*> findObjectsOfType() {
    return Engine::current().findObjectsOfType<T>();
}
inline void destroy(GameObject* obj, float delay = 0.0f) {
    Engine::current().destroy(obj, delay);
}
inline GameObject* instantiate(const GameObject& src, const vec3& pos, const quat& rot) {
    return Engine::current().instantiate(src, pos, rot);
}
inline void dontDestroyOnLoad(GameObject* obj) {
    Engine::current().dontDestroyOnLoad(obj);
}

// The clock of the live engine.
struct Time {
    static float deltaTime() { return Engine::current().time().deltaTime; }
    static float unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
    static float time() { return static_cast<float>(Engine::current().time().time); }
    static float timeSinceLevelLoad() {
        return static_cast<float>(Engine::current().time().timeSinceLevelLoad);
    }
    static float timeScale() { return Engine::current().time().timeScale; }
    // Clamped to [0, maxTimeScale]; NaN reads as 0. A huge scale would make one frame run
    // millions of fixed steps.
    static constexpr float maxTimeScale = 100.0f;
    static void setTimeScale(float s) {
        Engine::current().time().timeScale = !(s > 0) ? 0 : s > maxTimeScale ? maxTimeScale : s;
    }
    static int64_t frameCount() { return Engine::current().time().frameCount; }
    static float fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
};

}  // namespace eng
