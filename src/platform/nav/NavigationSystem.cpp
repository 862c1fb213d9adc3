/*
 * Gives the active scene a navigation mesh and a crowd of agents that walk on it. The scene's JSON
 * is read over the defaults into a config; from that, ensure() loads a baked mesh that still
 * matches the level's colliders, or builds one, and then creates the crowd. Agents wait in agents_
 * and join whenever a crowd exists. After that, lateFrame() pushes changed agent fields into the
 * crowd, steps it and writes positions and headings back to the transforms. sceneHandle_ ties mesh
 * and crowd to one scene, and reset() must unhook the agents before either is destroyed.
 */
#include "platform/nav/NavigationSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

namespace nav {

namespace fs = std::filesystem;

namespace {

constexpr int kPlayerSearchInterval = 60;  // frames between searches while there is no player
constexpr float kTurnSpeedFloor = 0.05f;   // slower than this, an agent keeps its heading

// A missing key is no error and leaves out as it was, so the caller's defaults survive. The comma
// expression in the return sets err first and then yields false; the other readers use the same
// form.
bool readFloat(const eng::Json& j, const char* key, float& out, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return err = fmt::format("'{}' must be a number", key), false;
    out = j[key].get<float>();
    return true;
}

bool readInt(const eng::Json& j, const char* key, int& out, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number_integer()) return err = fmt::format("'{}' must be an integer", key), false;
    out = j[key].get<int>();
    return true;
}

// Overwrites only the settings that are present. The && chain stops at the first bad value, so err
// names that one, and s may by then be partly changed.
bool readSettings(const eng::Json& j, NavMeshSettings& s, std::string& err) {
    if (!j.is_object()) return err = "'settings' must be an object", false;
    static const char* const kKnown[] = {
        "cellSize",      "cellHeight",   "agentRadius",          "agentHeight",          "agentMaxClimb",
        "agentMaxSlope", "tileSize",     "regionMinSize",        "regionMergeSize",      "edgeMaxLength",
        "edgeMaxError",  "vertsPerPoly", "detailSampleDistance", "detailSampleMaxError", "buildThreads"};
    // An unknown key is refused, so a misspelt setting is reported instead of quietly leaving its
    // default in force.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kKnown), std::end(kKnown),
                         [&](const char* k) { return it.key() == k; }) == std::end(kKnown))
            return err = "unknown setting '" + it.key() + "'", false;
    return readFloat(j, "cellSize", s.cellSize, err) && readFloat(j, "cellHeight", s.cellHeight, err) &&
           readFloat(j, "agentRadius", s.agentRadius, err) &&
           readFloat(j, "agentHeight", s.agentHeight, err) &&
           readFloat(j, "agentMaxClimb", s.agentMaxClimb, err) &&
           readFloat(j, "agentMaxSlope", s.agentMaxSlope, err) && readInt(j, "tileSize", s.tileSize, err) &&
           readFloat(j, "regionMinSize", s.regionMinSize, err) &&
           readFloat(j, "regionMergeSize", s.regionMergeSize, err) &&
           readFloat(j, "edgeMaxLength", s.edgeMaxLength, err) &&
           readFloat(j, "edgeMaxError", s.edgeMaxError, err) &&
           readInt(j, "vertsPerPoly", s.vertsPerPoly, err) &&
           readFloat(j, "detailSampleDistance", s.detailSampleDistance, err) &&
           readFloat(j, "detailSampleMaxError", s.detailSampleMaxError, err) &&
           readInt(j, "buildThreads", s.buildThreads, err);
}

// Writes into c as it goes, so a failure halfway leaves c half-read. configOf() therefore passes a
// copy and keeps it only on success.
bool readConfig(const eng::Json& nav, SceneNavConfig& c, std::string& err) {
    if (!nav.is_object()) return err = "expected an object", false;
    if (nav.contains("layers")) {
        const eng::Json& l = nav["layers"];
        if (!l.is_array()) return err = "'layers' must be a list of layer numbers", false;
        // The list replaces the default mask and does not add to it. Layers 0 and 3 give 1 | 8 =
        // 9; an empty list gives 0, which lets no collider through.
        c.layerMask = 0;
        for (auto& v : l) {
            if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
                return err = "'layers' must be a list of layer numbers 0..31", false;
            c.layerMask |= 1u << v.get<int>();
        }
    }
    if (nav.contains("settings")) {
        if (!readSettings(nav["settings"], c.settings, err)) return false;
        // Validation runs on the merged settings, since a given value may only be wrong together
        // with a default it did not override.
        if (std::string why = validateSettings(c.settings); !why.empty()) return err = why, false;
    }
    if (nav.contains("file")) {
        if (!nav["file"].is_string()) return err = "'file' must be a file name", false;
        c.file = nav["file"].get<std::string>();
    }
    if (!readInt(nav, "maxAgents", c.maxAgents, err)) return false;
    if (nav.contains("bands")) {
        const eng::Json& b = nav["bands"];
        if (!b.is_object()) return err = "'bands' must be an object", false;
        if (!readFloat(b, "high", c.bands.high, err) || !readFloat(b, "medium", c.bands.medium, err) ||
            !readFloat(b, "low", c.bands.low, err) || !readInt(b, "farInterval", c.bands.farInterval, err))
            return false;
    }
    return true;
}

// A collider that stays where it is and blocks: part of the level.
bool isLevelGeometry(const phys::Collider& c, uint32_t layerMask) {
    // The mask is tested by shifting the layer's bit down: with mask 9 and layer 3, (9 >> 3) & 1
    // is 1. Character controllers, colliders on a rigidbody and colliders under an agent are left
    // out because they can move; baked in, they would leave obstacles where they happened to
    // stand.
    const eng::GameObject& o = c.gameObject();
    if (!c.enabled() || c.isTrigger || !((layerMask >> o.layer()) & 1u)) return false;
    if (dynamic_cast<const phys::CharacterController*>(&c)) return false;
    if (c.attachedRigidbody()) return false;
    return o.getComponentInParent<NavMeshAgent>() == nullptr;
}

}  // namespace

void NavDefaults::bind(eng::RecordBinder<NavDefaults>& b) {
    b.field("about", &NavDefaults::about);
    b.field("layers", &NavDefaults::layers);
    b.field("focusTag", &NavDefaults::focusTag);
}

NavigationSystem::NavigationSystem() {
    const auto file = eng::engine().options().assetsDir / "navigation" / "navigation.json";
    NavDefaults d;
    std::string err;
    if (!eng::recordFromFile(file, d, err)) {
        eng::Log::error("navigation: " + err);
        return;
    }
    // The mask is collected locally and stored only once every name has resolved, so one unknown
    // layer leaves both defaultLayers_ and focusTag_ unset by this file.
    uint32_t mask = 0;
    for (const std::string& name : d.layers) {
        const int layer = phys::nameToLayer(name);
        if (layer < 0) {
            eng::Log::error("navigation: \"" + file.string() + "\": layers: no layer \"" + name + "\"");
            return;
        }
        mask |= phys::layerBit(layer);
    }
    defaultLayers_ = mask;
    focusTag_ = d.focusTag;
}

// Never fails: a bad 'navigation' block is logged and the defaults are used whole. ensure() and
// bake() both take their config from here, so they agree on layers, settings and mesh file.
SceneNavConfig NavigationSystem::configOf(eng::Engine& engine, const eng::Scene& scene) {
    SceneNavConfig c;
    c.layerMask = engine.system<NavigationSystem>().defaultLayers_;
    const fs::path sceneFile = scene.name.empty() ? fs::path() : engine.scenePath(scene.name);
    if (scene.environment.is_object() && scene.environment.contains("navigation")) {
        std::string err;
        SceneNavConfig read = c;
        if (readConfig(scene.environment["navigation"], read, err))
            c = read;
        else
            eng::Log::error(fmt::format("scene \"{}\": environment 'navigation': {}; using the defaults",
                                        scene.name, err));
    }
    // With no file named, the mesh lies beside the scene: cave.json gives cave.navmesh. A relative
    // name is taken from the scene's folder, or from the assets' scenes folder if the scene has no
    // file; an absolute one is kept. The path stays empty for an unnamed scene without a 'file'
    // entry.
    if (c.file.empty()) {
        if (!sceneFile.empty()) c.file = fs::path(sceneFile).replace_extension(".navmesh");
    } else if (c.file.is_relative()) {
        const fs::path dir = !sceneFile.empty()                    ? sceneFile.parent_path()
                             : !engine.options().assetsDir.empty() ? engine.options().assetsDir / "scenes"
                                                                   : fs::path();
        c.file = dir / c.file;
    }
    return c;
}

// Both the bake and the later check of a baked file gather triangles here. A change to what is
// collected, or to its order, can make existing baked files stop matching their scenes.
TriangleSoup NavigationSystem::sceneGeometry(eng::Engine& engine, uint32_t layerMask) {
    TriangleSoup soup;
    for (eng::GameObject* o : engine.objects()) {
        if (!o || !o->activeInHierarchy() || o->destroyPending()) continue;
        for (auto& comp : o->components()) {
            auto* c = dynamic_cast<phys::Collider*>(comp.get());
            if (c && isLevelGeometry(*c, layerMask)) c->appendTriangles(soup.vertices, soup.indices);
        }
    }
    return soup;
}

// The agents let go of their ids and crowd pointers first, so none is left pointing at a destroyed
// crowd; they stay in agents_ to join the next one. The crowd goes before the mesh it was built
// on. The search frame of -1000 lets player() search at once: at frame 0 the difference is 1000,
// well over the interval of 60.
void NavigationSystem::reset() {
    for (NavMeshAgent* a : agents_) {
        a->id_ = {};
        a->crowd_ = nullptr;
    }
    crowd_.reset();
    mesh_.reset();
    source_ = Source::None;
    sceneHandle_ = -1;
    player_.reset();
    playerSearchFrame_ = -1000;
}

// Agents count whether or not they are active, so a scene whose agents are switched on later has
// its mesh ready.
bool NavigationSystem::hasAgents(eng::Engine& engine, const eng::Scene& scene) {
    for (eng::GameObject* o : engine.objects())
        if (o && o->sceneHandle() == scene.handle && o->getComponent<NavMeshAgent>()) return true;
    return false;
}

void NavigationSystem::sceneActivating(eng::Engine& engine, const eng::Scene& scene) {
    reset();
    // Only a scene with agents pays for a mesh; an agent made later builds it then.
    if (hasAgents(engine, scene)) ensure(engine);
}

void NavigationSystem::sceneLoaded(eng::Engine& engine, const eng::Scene& scene) {
    // This system may have been made during the load (by the agents' scene hook, or the first
    // agent to wake), after the scene activated: the mesh is still made now, not at the first
    // spawn in the middle of play.
    if (sceneHandle_ != scene.handle && hasAgents(engine, scene)) ensure(engine);
}

// Returns whether a crowd is ready for the active scene, doing the costly work at most once per
// scene handle until the next reset(). Needs a call to sceneGeometry() on the main object list, so
// colliders must already be in place when it runs.
bool NavigationSystem::ensure(eng::Engine& engine) {
    const eng::Scene& scene = engine.activeScene();
    if (sceneHandle_ == scene.handle) return crowd_ != nullptr;
    if (building_) return false;
    building_ = true;
    reset();
    // Set before anything can fail. A scene without geometry, or with a failed build, then returns
    // false at the first test on later calls instead of repeating the work and the error for each
    // agent.
    sceneHandle_ = scene.handle;
    config_ = configOf(engine, scene);

    const TriangleSoup geometry = sceneGeometry(engine, config_.layerMask);
    if (geometry.empty()) {
        eng::Log::error(
            fmt::format("scene \"{}\": no level geometry to build a navigation mesh from", scene.name));
        building_ = false;
        return false;
    }

    std::string why;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent, and
    // the mesh is built without a message.
    if (!config_.file.empty() && fs::exists(config_.file, ec)) {
        // The file's own record of the geometry and settings it was baked from decides; file times
        // do not, since a checkout of the repository sets them in any order.
        auto loaded = NavMesh::load(config_.file, why);
        // A stale file is dropped and handled like an unreadable one: why goes to the log and the
        // build below takes over.
        if (loaded && !loaded->bakedFrom(geometry, config_.settings)) {
            why = "it was baked from other geometry or settings";
            loaded.reset();
        }
        if (loaded) {
            mesh_ = std::move(loaded);
            source_ = Source::Loaded;
        }
        if (!mesh_)
            eng::Log::info(
                fmt::format("navigation mesh {} not used ({}); building it", config_.file.string(), why));
    }
    if (!mesh_) {
        mesh_ = NavMesh::build(geometry, config_.settings, why);
        if (!mesh_) {
            eng::Log::error(fmt::format("scene \"{}\": navigation mesh build failed: {}", scene.name, why));
            building_ = false;
            return false;
        }
        source_ = Source::Built;
    }

    CrowdSettings cs;
    int inScene = 0;
    for (eng::GameObject* o : engine.objects())
        if (o && !o->destroyPending()) inScene += static_cast<int>(o->getComponents<NavMeshAgent>().size());
    // Without a configured limit there is room for twice the agents present, and at least 128, to
    // allow for later spawns: 40 agents give 128, 100 give 200.
    cs.maxAgents = config_.maxAgents > 0 ? config_.maxAgents : std::max(128, 2 * inScene);
    // The crowd is sized for the widest agent found, inactive ones included; its own default is
    // the lower bound.
    float maxRadius = cs.maxAgentRadius;
    for (eng::GameObject* o : engine.objects())
        if (o)
            for (NavMeshAgent* a : o->getComponents<NavMeshAgent>())
                maxRadius = std::max(maxRadius, a->radius);
    cs.maxAgentRadius = maxRadius;
    crowd_ = std::make_unique<Crowd>(*mesh_, cs);
    building_ = false;
    if (!crowd_->ready()) {
        crowd_.reset();
        return false;
    }
    // Walks a copy, so the loop stays valid should agents_ change while agents are being placed.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(agents_)) join(*a);
    return true;
}

NavMesh* NavigationSystem::mesh() {
    if (eng::Engine::exists()) ensure(eng::engine());
    return mesh_.get();
}

// Asking for the crowd may load or build the mesh on the spot. The result is null when that
// failed, so callers must check it.
Crowd* NavigationSystem::crowd() {
    if (eng::Engine::exists()) ensure(eng::engine());
    return crowd_.get();
}

// systemSlot_ is the agent's index in agents_, or negative when it is not listed, so adding twice
// lists it once. The agent stays listed even if no crowd can be made, and joins when a later one
// is.
void NavigationSystem::add(NavMeshAgent* a) {
    if (a->systemSlot_ < 0) {
        a->systemSlot_ = static_cast<int>(agents_.size());
        agents_.push_back(a);
    }
    if (!crowd_ || sceneHandle_ != a->gameObject().engine().activeScene().handle) {
        ensure(a->gameObject().engine());  // joins every waiting agent, this one included
        return;
    }
    join(*a);
}

void NavigationSystem::remove(NavMeshAgent* a) {
    // Only the current crowd is told; an id is meaningless to any other.
    if (a->crowd_ && a->crowd_ == crowd_.get()) crowd_->removeAgent(a->id_);
    a->crowd_ = nullptr;
    a->id_ = {};
    if (a->systemSlot_ < 0) return;
    const size_t i = static_cast<size_t>(a->systemSlot_);
    // Constant-time removal: the last agent moves into the gap and learns its new slot. Removing
    // slot 1 of 4 puts the agent from slot 3 into slot 1. If the agent is itself the last, it is
    // given its own slot again, which is why its slot is set to -1 only at the end.
    agents_[i] = agents_.back();
    agents_[i]->systemSlot_ = static_cast<int>(i);
    agents_.pop_back();
    a->systemSlot_ = -1;
}

// Does nothing for an agent already in this crowd or not active, so it can be called for every
// listed agent.
void NavigationSystem::join(NavMeshAgent& a) {
    if (!crowd_ || (a.crowd_ == crowd_.get() && crowd_->contains(a.id_))) return;
    if (!a.isActiveAndEnabled()) return;
    // applied_ records what the crowd was last given; lateFrame() compares against it to find
    // changed fields.
    a.applied_ = a.params();
    a.id_ = crowd_->addAgent(a.transform().position(), a.applied_);
    if (!a.id_.valid()) return;
    a.crowd_ = crowd_.get();
    if (a.updatePosition) a.transform().setPosition(crowd_->position(a.id_));
    // A destination held back while the agent had no crowd is handed over once, after placement
    // has produced a valid id.
    if (a.hasPending_) {
        a.hasPending_ = false;
        crowd_->setDestination(a.id_, a.pending_);
    }
}

eng::GameObject* NavigationSystem::player(eng::Engine& engine) {
    if (eng::GameObject* p = player_.get(); p && !p->destroyPending()) return p;
    const int64_t frame = engine.time().frameCount;
    // A failed search walks the scene by tag, so it is repeated only after 60 frames; a found
    // player is returned above without searching.
    if (frame - playerSearchFrame_ < kPlayerSearchInterval) return nullptr;
    playerSearchFrame_ = frame;
    if (focusTag_.empty()) return nullptr;
    auto found = engine.findGameObjectsWithTag(focusTag_);
    player_ = found.empty() ? nullptr : found.front();
    return player_.get();
}

// The order matters: changed fields and avoidance quality go in before the step, positions and
// velocities come out after it.
void NavigationSystem::lateFrame(eng::Engine& engine, float dt) {
    if (!crowd_ || sceneHandle_ != engine.activeScene().handle) return;
    Crowd& crowd = *crowd_;
    const bool banded = player(engine) != nullptr;
    // Fields changed in code since the last step.
    for (NavMeshAgent* a : agents_) {
        if (a->crowd_ != &crowd || !a->isActiveAndEnabled()) continue;
        const AgentParams p = a->params();
        AgentParams& had = a->applied_;
        if (p.radius != had.radius || p.height != had.height || p.acceleration != had.acceleration ||
            p.stoppingDistance != had.stoppingDistance) {
            // Detour takes these only at placement: put the agent back with its destination.
            const bool going = crowd.hasDestination(a->id_);
            // Destination and position are read before removeAgent(), because the old id no longer
            // stands for the agent afterwards.
            const eng::vec3 dest = crowd.destination(a->id_);
            const eng::vec3 pos = crowd.position(a->id_);
            crowd.removeAgent(a->id_);
            a->crowd_ = nullptr;
            a->id_ = crowd.addAgent(pos, p);
            if (!a->id_.valid()) continue;
            a->crowd_ = &crowd;
            if (going) crowd.setDestination(a->id_, dest);
            had = p;
            continue;
        }
        if (p.speed != had.speed) crowd.setSpeed(a->id_, p.speed);
        if (!banded && p.quality != had.quality) crowd.setAvoidanceQuality(a->id_, p.quality);
        had = p;
    }
    // With a player present, quality follows the distance to it, which is why the loop above
    // leaves the agents' own quality alone.
    if (banded) crowd.setQualityByDistance(player_->transform().position(), config_.bands);

    crowd.update(dt);

    // Without time passing, transforms are left untouched; written this way, the test also catches
    // NaN.
    if (!(dt > 0)) return;
    for (NavMeshAgent* a : agents_) {
        if (a->crowd_ != &crowd || !a->isActiveAndEnabled()) continue;
        eng::Transform& t = a->transform();
        if (a->updatePosition) t.setPosition(crowd.position(a->id_));
        if (!a->updateRotation) continue;
        eng::vec3 v = crowd.velocity(a->id_);
        // Only the horizontal part steers the heading, so agents stay upright on slopes.
        v.y = 0;
        const float s = glm::length(v);
        // Also keeps the division by s below away from zero.
        if (s < kTurnSpeedFloor) continue;
        const eng::quat want = eng::lookRotation(v / s);
        const eng::quat have = t.rotation();
        const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(have) * want)));
        // Limits the turn to angularSpeed degrees per second. At 120 and a dt of 0.02 the step is
        // 2.4 degrees, so an angle of 60 gives slerp a weight of 0.04. Once the rest fits in one
        // step the heading is set exactly, and a tiny angle is never divided by.
        const float step = a->angularSpeed * dt;
        t.setRotation(angle <= step || angle < 1e-3f ? want : glm::slerp(have, want, step / angle));
    }
}

// Always builds afresh from the active scene and leaves the mesh and crowd in use alone. An empty
// path means failure, with the reason in error.
std::filesystem::path NavigationSystem::bake(std::string& error, const std::filesystem::path& path) {
    eng::Engine& engine = eng::engine();
    const SceneNavConfig c = configOf(engine, engine.activeScene());
    const fs::path out = path.empty() ? c.file : path;
    if (out.empty()) {
        error = "the scene has no file to keep a baked mesh beside; give a path";
        return {};
    }
    const TriangleSoup geometry = sceneGeometry(engine, c.layerMask);
    if (geometry.empty()) {
        error = "the scene has no level geometry";
        return {};
    }
    auto built = NavMesh::build(geometry, c.settings, error);
    if (!built || !built->save(out, error)) return {};
    return out;
}

bool bakeScene(eng::Engine& engine, const std::string& scene, std::string& error,
               std::filesystem::path* written) {
    // The scene must be loaded first, because bake() works on whichever scene is active. written
    // may be null and is set only on success.
    if (!engine.loadSceneNow(scene)) {
        error = "scene \"" + scene + "\" could not be loaded";
        return false;
    }
    fs::path out = engine.system<NavigationSystem>().bake(error);
    if (out.empty()) return false;
    if (written) *written = out;
    return true;
}

}  // namespace nav
