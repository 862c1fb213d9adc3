#pragma once
// The engine's navigation: the active scene's navigation mesh and the crowd of its agents.
//
// The mesh. When a scene loads and any of its objects carries a NavMeshAgent, switched on or not
// (templates that a spawner copies count), or later, when the first agent appears in a scene
// without one, the mesh is made from the scene's geometry: every enabled, solid
// collider on an active object whose layer is in the scene's navigation layers (Default and
// Ground in the game's defaults, unless the scene says otherwise), except colliders that move (those with a
// Rigidbody, character controllers, and colliders on an agent's own object or below it). Walkable ground is
// whatever Recast finds walkable in it; the rest (rocks, tents, walls) are obstacles.
//
// A baked file is used instead when one is kept with the scene (the scene file's name with
// ".navmesh", beside it, unless the scene names another) and was baked from the same geometry and
// settings (the file records both); otherwise the mesh is built (and the reason logged). bake()
// writes the file; `hunt --bake-navmesh SCENE` is the way to call it.
//
// The game's defaults come from assets/navigation/navigation.json: the layers the mesh is made
// from (by name) and the tag of the object the crowd's avoidance centres on.
//
// Scene settings, all optional, in the scene file's "environment":
//   "navigation": { "layers": [0, 10], "file": "Name.navmesh", "maxAgents": 256,
//                   "settings": { "cellSize": 0.3, "agentRadius": 0.5, ... NavMeshSettings names },
//                   "bands": { "high": 30, "medium": 100, "low": 300, "farInterval": 4 } }
//
// The crowd steps every frame on scaled time in the late-systems step. When the scene has an
// object with the defaults' focus tag (the game's player), agents far from it get cheaper
// avoidance (the bands above), which is what lets thousands of animals wander on one mesh.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

namespace nav {

class NavMeshAgent;

// The game's navigation defaults (assets/navigation/navigation.json).
struct NavDefaults {
    std::string about;
    std::vector<std::string> layers;  // layer names
    std::string focusTag;
    static void bind(eng::RecordBinder<NavDefaults>& b);
};

struct SceneNavConfig {
    uint32_t layerMask = 1u << 0;  // the defaults' layers; Default without them
    NavMeshSettings settings;
    std::filesystem::path file;  // the baked file; empty when the scene has none
    int maxAgents = 0;           // 0: twice the scene's agents, at least 128
    QualityBands bands;
};

class NavigationSystem : public eng::Subsystem {
public:
    enum class Source { None, Built, Loaded };

    NavigationSystem();  // reads the running engine's defaults (one error line when they are bad)
    static NavigationSystem& get() { return eng::engine().system<NavigationSystem>(); }

    void sceneActivating(eng::Engine& engine, const eng::Scene& scene) override;
    void sceneLoaded(eng::Engine& engine, const eng::Scene& scene) override;
    void lateFrame(eng::Engine& engine, float dt) override;

    // The active scene's mesh and crowd, made now if they are not there yet. Null when the scene
    // has no geometry to build from.
    NavMesh* mesh();
    Crowd* crowd();
    Source source() const { return source_; }
    const SceneNavConfig& config() const { return config_; }

    // Builds the active scene's mesh from its geometry and writes it to `path` (default: the
    // scene's baked file). Returns the path written, or an empty path with `error` set.
    std::filesystem::path bake(std::string& error, const std::filesystem::path& path = {});

    // The navigation settings of a scene, and its geometry as it stands now.
    static SceneNavConfig configOf(eng::Engine& engine, const eng::Scene& scene);
    static TriangleSoup sceneGeometry(eng::Engine& engine, uint32_t layerMask);

    void add(NavMeshAgent* a);
    void remove(NavMeshAgent* a);
    int agentCount() const { return static_cast<int>(agents_.size()); }

    // Put an agent into the crowd (when there is one) with its position and pending destination.
    void join(NavMeshAgent& a);

private:
    bool ensure(eng::Engine& engine);
    static bool hasAgents(eng::Engine& engine, const eng::Scene& scene);
    void reset();
    eng::GameObject* player(eng::Engine& engine);

    uint32_t defaultLayers_ = 1u << 0;
    std::string focusTag_;
    int sceneHandle_ = -1;  // the scene the mesh belongs to
    SceneNavConfig config_;
    Source source_ = Source::None;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
    std::vector<NavMeshAgent*> agents_;  // every live agent, in the crowd or waiting for a mesh
    eng::Ref<eng::GameObject> player_;
    int64_t playerSearchFrame_ = -1000;
    bool building_ = false;
};

// Loads `scene` on `engine` and writes its baked navigation mesh. False with `error` set.
bool bakeScene(eng::Engine& engine, const std::string& scene, std::string& error,
               std::filesystem::path* written = nullptr);

}  // namespace nav
