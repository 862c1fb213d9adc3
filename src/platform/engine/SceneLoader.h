#pragma once
// Scene files: JSON, one file per scene, validated when loaded. A bad file is rejected with one
// error line naming the file, the object and the field, and nothing of it is half-loaded.
//
// {
//   "environment": { ... free-form: sky, light, navigation ... },
//   "objects": [
//     { "id": "gameplay", "name": "GamePlay", "tag": "Untagged", "layer": 0, "active": true,
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//       "components": [ { "type": "GamePlay", "enabled": true, "Levels": ["#level0"], ... } ],
//       "children": [ ... ] },
//     { "prefab": "Deer", "id": "deer1", "name": "STAG", "position": [5, 0, 3],
//       "overrides": { "DamageManager": { "hp": 50 }, "Head/Hit_Body": { "Suffix": 2 } } }
//   ]
// }
//
// Overrides reach any object of the placed prefab by its path below the prefab's root: a key
// "Path/To/Child/Type" sets fields of that child's component, "Path/To/Child/GameObject" the child's
// own name, tag, layer, active, position, rotation and scale. A path or a field that is not there
// refuses the file.
//
// References: "#id" is an object of the same file (inside a placed prefab, "#instance/localId"),
// "#id:Type" a component on it, "prefab:Name" a template from assets/prefabs/Name.json, whose
// file holds { "object": { ... } }.
//
// A prefab file may instead hold { "objects": [ ... ] }: several objects that a scene places at its
// top level with { "prefab": "FrontEnd", "id": "frontend", "overrides": { ... } }; the first part of
// each override path names one of those objects ("Canvas/MainMenu/GameObject"). Two scenes that
// share most of their objects share such a prefab instead of being copies.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Reflection.h"

namespace eng {

class Engine;
class GameObject;
class Component;
class Transform;

struct SceneData {
    std::string name;
    std::string file;
    Json json;
    std::string error;  // a read or parse failure, already phrased as the error line
};

// Reads a scene or prefab file's text into SceneData (no objects made). Thread-safe.
std::shared_ptr<SceneData> readSceneFile(const std::string& name, const std::string& path);
// The same for text already in memory; `path` names it in error lines.
std::shared_ptr<SceneData> parseSceneText(const std::string& name, const std::string& path, std::string_view text);

class SceneBuilder : public LoadContext {
public:
    // `what` names the file in error lines: scene "GamePlay_1" (assets/scenes/GamePlay_1.json).
    SceneBuilder(Engine& engine, std::string what, bool asTemplate);

    // Makes the objects of an "objects" list (staged: no hooks run). On failure every object made
    // so far is discarded and `err` holds the error line.
    bool build(const Json& objects, std::vector<GameObject*>& roots, std::string& err);
    // The same for a single object (a prefab file's "object").
    bool buildOne(const Json& object, GameObject*& root, std::string& err);

    Object* resolve(const std::string& ref, std::string& err) override;
    const std::vector<GameObject*>& created() const { return created_; }

private:
    struct PendingFields {
        Component* comp;
        const Json* json;
        std::string scope;
        std::string label;
        bool isOverride;
    };
    bool buildList(const Json& objects, std::vector<GameObject*>& roots, std::string& err);
    bool buildSingle(const Json& object, GameObject*& root, std::string& err);
    GameObject* make(const Json& j, Transform* parent, const std::string& scope, int depth, std::string& err);
    bool addComponents(GameObject& o, const Json& list, const std::string& scope, const std::string& label,
                       std::string& err);
    bool applyOverrides(const std::function<GameObject*(const std::string&)>& find, const Json& overrides,
                        const std::string& scope, const std::string& label, std::string& err);
    // A top-level entry that places a prefab of several objects ({"objects": [...]}).
    bool placesGroup(const Json& j);
    bool makeGroup(const Json& j, std::vector<GameObject*>& roots, std::string& err);
    // name, tag, layer, active, position, rotation, scale
    bool readObjectFields(GameObject& o, const Json& j, const std::string& label, std::string& err);
    bool applyFields(std::string& err);
    void discard();
    std::string fail(const std::string& label, const std::string& what) const;

    Engine& engine_;
    std::string what_;
    bool template_;
    std::unordered_map<std::string, GameObject*> ids_;
    std::vector<PendingFields> pending_;
    std::vector<GameObject*> created_;
    std::vector<std::shared_ptr<SceneData>> prefabFiles_;  // keeps parsed prefab JSON alive
    std::string scope_;
};

}  // namespace eng
