/*
 * Turns the JSON of a scene or prefab into staged GameObjects, all of them or none. The parse
 * helpers put a read or syntax failure into the error text of the SceneData they return.
 * SceneBuilder then works in two passes: make() and makeGroup() create objects and components
 * depth first, expanding prefabs and filling ids_, created_ and pending_; applyFields() afterwards
 * fills the component fields, when an id can also name an object that comes later in the file. A
 * failure in either pass discards what was created and leaves one error text.
 */
#include "platform/engine/SceneLoader.h"


#include "platform/engine/Engine.h"
#include "platform/engine/FileText.h"
#include "platform/engine/GameObject.h"

namespace eng {

namespace {
// Depth counts from 0 and the test is "greater than", so depths 0 to 64 pass. Entering a prefab
// costs one level too, which is what ends a prefab that places itself.
constexpr int kMaxDepth = 64;  // object nesting, prefabs placing prefabs included

bool isOneOf(const std::string& k, std::initializer_list<const char*> keys) {
    for (const char* s : keys)
        if (k == s) return true;
    return false;
}
}  // namespace

// The result is non-null even for bad text, so callers must look at `error` before they use
// `json`.
std::shared_ptr<SceneData> parseSceneText(const std::string& name, const std::string& path, std::string_view text) {
    auto d = std::make_shared<SceneData>();
    d->name = name;
    d->file = path;
    std::string why;
    if (!parseJsonText(text, d->json, why, 256)) d->error = "\"" + path + "\": " + why;
    return d;
}

std::shared_ptr<SceneData> readSceneFile(const std::string& name, const std::string& path) {
    std::string text, why;
    if (readTextFile(path, text, why) != FileRead::Ok) {
        auto d = std::make_shared<SceneData>();
        d->name = name;
        d->file = path;
        d->error = "cannot read \"" + path + "\": " + why;
        return d;
    }
    return parseSceneText(name, path, text);
}

SceneBuilder::SceneBuilder(Engine& engine, std::string what, bool asTemplate)
    : engine_(engine), what_(std::move(what)), template_(asTemplate) {}

// With what_ "Level" and label "door" the text starts with: Level: object "door": and then the
// fault. applyOverrides() relies on this exact head when it shortens a message.
std::string SceneBuilder::fail(const std::string& label, const std::string& what) const {
    return what_ + ": object \"" + label + "\": " + what;
}

// Runs backwards because a parent enters created_ before its children, so children are deleted
// first. ids_ and pending_ hold pointers to the deleted objects and components and must be emptied
// with them.
void SceneBuilder::discard() {
    // Staged objects never ran a hook; deleting them is all there is to undo.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) engine_.discardStaged(*it);
    created_.clear();
    ids_.clear();
    pending_.clear();
}

// On success `roots` is replaced, not appended to. On failure it keeps what it held, since
// buildList() assigns it as its last step.
bool SceneBuilder::build(const Json& objects, std::vector<GameObject*>& roots, std::string& err) {
    // The checks below name every fault they expect; this catches what a library throws on input
    // nobody thought of, so that a bad file stays one error line.
    try {
        return buildList(objects, roots, err);
    } catch (const std::exception& e) {
        discard();
        err = what_ + ": " + jsonErrorText(e);
        return false;
    }
}

// Unlike build(), a failure here resets the output: `root` is null whenever the result is false.
bool SceneBuilder::buildOne(const Json& object, GameObject*& root, std::string& err) {
    try {
        return buildSingle(object, root, err);
    } catch (const std::exception& e) {
        discard();
        root = nullptr;
        err = what_ + ": " + jsonErrorText(e);
        return false;
    }
}

bool SceneBuilder::buildList(const Json& objects, std::vector<GameObject*>& roots, std::string& err) {
    if (!objects.is_array()) {
        err = what_ + ": \"objects\" must be a list";
        return false;
    }
    std::vector<GameObject*> made;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Has to be asked before make(), which rejects a prefab that has "objects" but no
        // "object". One such entry can add several roots, or none when its list is empty.
        if (placesGroup(objects[i])) {
            if (!makeGroup(objects[i], made, err)) {
                discard();
                return false;
            }
            continue;
        }
        GameObject* o = make(objects[i], nullptr, "", 0, err);
        if (!o) {
            discard();
            return false;
        }
        made.push_back(o);
    }
    // Waits until every entry has been made, so a field of the first object may refer to the id of
    // the last one.
    if (!applyFields(err)) {
        discard();
        return false;
    }
    roots = std::move(made);
    return true;
}

bool SceneBuilder::buildSingle(const Json& object, GameObject*& root, std::string& err) {
    root = make(object, nullptr, "", 0, err);
    // make() may return null with part of the tree already created, and applyFields() may fail
    // with `root` set; both cases need the discard and the reset.
    if (!root || !applyFields(err)) {
        discard();
        root = nullptr;
        return false;
    }
    return true;
}

// Answers false for a malformed entry or a prefab that cannot be had, and drops the reason: make()
// then meets the same entry and reports the fault. A prefab with both "object" and "objects"
// counts as a single object.
bool SceneBuilder::placesGroup(const Json& j) {
    if (!j.is_object() || !j.contains("prefab") || !j["prefab"].is_string()) return false;
    std::string why;
    std::shared_ptr<SceneData> pd = engine_.prefabFile(j["prefab"].get<std::string>(), why);
    return pd && pd->json.is_object() && pd->json.contains("objects") && !pd->json.contains("object");
}

// Expands a prefab of several objects into separate roots. On failure the objects made so far stay
// in created_, and the caller discards them.
bool SceneBuilder::makeGroup(const Json& j, std::vector<GameObject*>& roots, std::string& err) {
    const std::string pname = j["prefab"].get<std::string>();
    const std::string label = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : pname;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isOneOf(it.key(), {"id", "prefab", "overrides"}))
            return err = fail(label, "'" + it.key() + "' cannot be set on prefab \"" + pname +
                                         "\", which places several objects (override them by path)"),
                   false;
    std::string why;
    std::shared_ptr<SceneData> pd = engine_.prefabFile(pname, why);
    if (!pd) return err = fail(label, why), false;
    // pending_ will point into this JSON until applyFields() has run, so the builder must hold the
    // file that long.
    prefabFiles_.push_back(pd);
    const Json& objects = pd->json["objects"];
    if (!objects.is_array())
        return err = fail(label, "prefab \"" + pname + "\": \"objects\" must be a list"), false;
    std::string id;
    if (j.contains("id")) {
        if (!j["id"].is_string() || j["id"].get<std::string>().empty())
            return err = fail(label, "\"id\" must be a non-empty string"), false;
        id = j["id"].get<std::string>();
        if (ids_.count(id)) return err = fail(label, "the id \"" + id + "\" is used twice"), false;
        ids_[id] = nullptr;  // taken, though it names no one object: its objects are "#id/localId"
    }
    // The scope keeps the local ids of two placements apart. With id "gate" a local "lamp" becomes
    // "gate/lamp". Without an id, label "Wall" and 5 objects created so far give "Wall#5/"; if
    // that placement makes 3 objects, the next one gets "Wall#8/".
    const std::string instScope = (id.empty() ? label + "#" + std::to_string(created_.size()) : id) + "/";
    std::vector<GameObject*> placed;
    const std::string saved = what_;
    // Faults inside the prefab should name it, so the error head grows for the duration of the
    // loop. Each return from the loop has to put the old text back first.
    what_ = saved + " (prefab \"" + pname + "\")";
    for (auto& o : objects) {
        if (placesGroup(o)) {
            what_ = saved;
            return err = fail(label, "prefab \"" + pname + "\" places a prefab of several objects"), false;
        }
        // No parent, as the placed objects are roots themselves. The depth starts at 1 because the
        // prefab counts as a level.
        GameObject* made = make(o, nullptr, instScope, 1, err);
        if (!made) {
            what_ = saved;
            return false;
        }
        placed.push_back(made);
    }
    what_ = saved;
    if (j.contains("overrides")) {
        // The first part of each path names one of the placed objects.
        auto find = [&placed](const std::string& path) -> GameObject* {
            // "Door/Handle" picks the first placed object named "Door" and then its child
            // "Handle"; "Door" alone picks the object itself. A key without a slash arrives as an
            // empty path, so it does not address the group as a whole.
            const size_t slash = path.find('/');
            const std::string first = path.substr(0, slash);
            for (GameObject* o : placed)
                if (o->name() == first)
                    return slash == std::string::npos
                               ? o
                               : o->findChild(std::string_view(path).substr(slash + 1));
            return nullptr;
        };
        // The empty scope makes references in these overrides resolve as the placing scene wrote
        // them; an object inside the prefab is reached as "#id/localId".
        if (!applyOverrides(find, j["overrides"], "", label, err)) return false;
    }
    roots.insert(roots.end(), placed.begin(), placed.end());
    return true;
}

// Writes just the keys that are present, so it can run again over an object that already has
// values: first for the prefab's own entry, then for the entry that places it, then for a
// "GameObject" override. A failure leaves the earlier keys written, which the discard of the whole
// build makes harmless.
bool SceneBuilder::readObjectFields(GameObject& o, const Json& j, const std::string& label,
                                    std::string& err) {
    if (j.contains("name")) {
        if (!j["name"].is_string()) return err = fail(label, "\"name\" must be a string"), false;
        o.name_ = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return err = fail(label, "\"tag\" must be a string"), false;
        o.tag_ = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        int layer = 0;
        std::string why;
        // Read into a local first, so a value outside 0 to 31 does not reach the object.
        if (!FieldTraits<int>::read(j["layer"], layer, *this, why) || layer < 0 || layer > 31)
            return err = fail(label, "\"layer\" must be an integer from 0 to 31"), false;
        o.layer_ = layer;
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return err = fail(label, "\"active\" must be true or false"), false;
        o.activeSelf_ = j["active"].get<bool>();
    }
    std::string why;
    if (j.contains("position")) {
        vec3 p;
        if (!FieldTraits<vec3>::read(j["position"], p, *this, why))
            return err = fail(label, "position: " + why), false;
        o.transform_.pos_ = p;
        // The position is written straight into the member, so the transform has to be invalidated
        // by hand; the same goes for rotation and scale below.
        o.transform_.invalidate();
    }
    if (j.contains("rotation")) {
        quat q;
        if (!FieldTraits<quat>::read(j["rotation"], q, *this, why))
            return err = fail(label, "rotation: " + why), false;
        o.transform_.rot_ = q;
        o.transform_.invalidate();
    }
    if (j.contains("scale")) {
        vec3 sc;
        if (!FieldTraits<vec3>::read(j["scale"], sc, *this, why))
            return err = fail(label, "scale: " + why), false;
        o.transform_.scale_ = sc;
        o.transform_.invalidate();
    }
    return true;
}

// Makes one entry and everything below it. The order decides who wins: the prefab's content comes
// first, then this entry's own fields, components and children, then its overrides. Null means
// `err` is set and that objects made on the way may still be in created_ for the caller to
// discard.
GameObject* SceneBuilder::make(const Json& j, Transform* parent, const std::string& scope, int depth,
                               std::string& err) {
    if (depth > kMaxDepth) {
        err = what_ + ": objects nested too deeply";
        return nullptr;
    }
    if (!j.is_object()) {
        err = what_ + ": every entry of \"objects\" and \"children\" must be an object";
        return nullptr;
    }
    // Only for messages and as a fallback name, so it takes whatever usable text there is, before
    // the keys have been checked.
    std::string label = j.contains("id") && j["id"].is_string()       ? j["id"].get<std::string>()
                        : j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                                      : std::string("(unnamed)");
    // An unknown key is an error rather than ignored, so a misspelt one does not silently leave a
    // default in place.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isOneOf(it.key(), {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                "components", "children", "prefab", "overrides"})) {
            err = fail(label, "unknown key '" + it.key() + "'");
            return nullptr;
        }
    std::string id;
    if (j.contains("id")) {
        if (!j["id"].is_string() || j["id"].get<std::string>().empty()) {
            err = fail(label, "\"id\" must be a non-empty string");
            return nullptr;
        }
        // Ids are stored with their full scope: "lamp" inside the scope "gate/" is "gate/lamp", so
        // it does not clash with a "lamp" at the top level.
        id = scope + j["id"].get<std::string>();
        if (ids_.count(id)) {
            err = fail(label, "the id \"" + id + "\" is used twice");
            return nullptr;
        }
    }

    GameObject* o = nullptr;
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            err = fail(label, "\"prefab\" must be a name");
            return nullptr;
        }
        const std::string pname = j["prefab"].get<std::string>();
        std::string why;
        std::shared_ptr<SceneData> pd = engine_.prefabFile(pname, why);
        if (!pd) {
            err = fail(label, why);
            return nullptr;
        }
        // Held for the same reason as in makeGroup(): the queued component fields point into this
        // file's JSON.
        prefabFiles_.push_back(pd);
        if (!pd->json.is_object() || !pd->json.contains("object")) {
            err = fail(label, pd->json.is_object() && pd->json.contains("objects")
                                  ? "prefab \"" + pname +
                                        "\" places several objects: only a scene's top level can place it"
                                  : "prefab \"" + pname + "\" has no \"object\"");
            return nullptr;
        }
        // The prefab's own ids live under the instance's id.
        const std::string instScope =
            (id.empty() ? scope + label + "#" + std::to_string(created_.size()) : id) + "/";
        const std::string saved = what_;
        what_ = saved + " (prefab \"" + pname + "\")";
        // The prefab's object takes the place of this entry, with no wrapper around it, and the
        // inner call links it to `parent`. For an entry without an id, named "Lamp" in scope
        // "room/" with 7 objects created, the inner scope is "room/Lamp#7/".
        o = make(pd->json["object"], parent, instScope, depth + 1, err);
        what_ = saved;
        if (!o) return nullptr;
    } else {
        // An object with an id but no name is named after its id. A "name" that is not a string
        // gets this far too and is rejected by readObjectFields() below.
        o = engine_.newObject(
            j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : label, false);
        o->template_ = template_;
        // Recorded before any later step can fail, so discard() will find it.
        created_.push_back(o);
        // The link must be made on both sides: the child's parent_ and the parent's children_.
        if (parent) {
            o->transform_.parent_ = parent;
            parent->children_.push_back(&o->transform_);
            o->transform_.invalidate();
        }
    }
    // Entered before the children are made, so a child that repeats the id is caught by its own
    // check. A placed prefab's root can be known by two ids: its own inside the instance scope and
    // this one.
    if (!id.empty()) ids_[id] = o;

    if (!readObjectFields(*o, j, label, err)) return nullptr;
    // Uses the scope of this entry, not the prefab's, so references in components added here mean
    // ids of the file they are written in. On a prefab they are added to the components it brought
    // along.
    if (j.contains("components") && !addComponents(*o, j["components"], scope, label, err)) return nullptr;
    if (j.contains("children")) {
        if (!j["children"].is_array()) return err = fail(label, "\"children\" must be a list"), nullptr;
        for (auto& c : j["children"])
            if (!make(c, &o->transform_, scope, depth + 1, err)) return nullptr;
    }
    if (j.contains("overrides")) {
        if (!j.contains("prefab")) return err = fail(label, "\"overrides\" needs a \"prefab\""), nullptr;
        // An empty path means the placed object itself: "Light" overrides a component on it,
        // "Arm/Light" one on its child "Arm".
        auto find = [o](const std::string& path) { return path.empty() ? o : o->findChild(path); };
        if (!applyOverrides(find, j["overrides"], scope, label, err)) return nullptr;
    }
    return o;
}

// Creates the components but only queues their fields. "enabled" is the exception: it needs no
// other object, so it is set at once.
bool SceneBuilder::addComponents(GameObject& o, const Json& list, const std::string& scope,
                                 const std::string& label, std::string& err) {
    if (!list.is_array()) return err = fail(label, "\"components\" must be a list"), false;
    for (auto& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            return err = fail(label, "every component needs a \"type\""), false;
        const std::string tname = cj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(tname);
        if (!type) return err = fail(label, "unknown component type '" + tname + "'"), false;
        if (!type->create) return err = fail(label, "the type '" + tname + "' cannot be placed"), false;
        Component* c = engine_.addComponentTo(o, *type);
        if (cj.contains("enabled")) {
            if (!cj["enabled"].is_boolean())
                return err = fail(label, tname + ": \"enabled\" must be true or false"), false;
            c->enabled_ = cj["enabled"].get<bool>();
        }
        // Keeps the address of the JSON entry, not a copy, so the document given to build() or
        // buildOne() must stay alive and unchanged until applyFields() is done.
        pending_.push_back(PendingFields{c, &cj, scope, label, false});
    }
    return true;
}

// Each key is a path and a type, split at the last slash: "Arm/Hand/Light" is the type "Light" on
// the child "Arm/Hand". Fields of the object itself are written at once, those of components are
// queued. `scope` belongs to the file that wrote the override, so its references are looked up
// there.
bool SceneBuilder::applyOverrides(const std::function<GameObject*(const std::string&)>& find,
                                  const Json& overrides, const std::string& scope, const std::string& label,
                                  std::string& err) {
    if (!overrides.is_object()) return err = fail(label, "\"overrides\" must be an object"), false;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string& key = it.key();
        const size_t slash = key.rfind('/');
        const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
        const std::string tname = slash == std::string::npos ? key : key.substr(slash + 1);
        GameObject* target = find(path);
        if (!target) return err = fail(label, "override \"" + key + "\": no child \"" + path + "\""), false;
        // Handled before the registry is asked, so in an override this name stands for the object
        // and not for a component type.
        if (tname == "GameObject") {
            // The object's own fields: name, tag, layer, active, position, rotation, scale.
            const Json& fields = it.value();
            if (!fields.is_object())
                return err = fail(label, "override \"" + key + "\" must be an object"), false;
            // Narrower than the keys of a full entry: an override cannot change ids, components,
            // children or the prefab.
            for (auto f = fields.begin(); f != fields.end(); ++f)
                if (!isOneOf(f.key(), {"name", "tag", "layer", "active", "position", "rotation", "scale"}))
                    return err = fail(label, "override \"" + key + "\": unknown field \"" + f.key() + "\""),
                           false;
            std::string why;
            // The message already starts with the head that fail() builds from the same label, so
            // it is cut off before the new text is put round it. Otherwise the head would appear
            // twice in one line. The rfind at position 0 is a "starts with" test.
            if (!readObjectFields(*target, fields, label, why)) {
                // The line names the override rather than the object inside the prefab.
                const std::string head = fail(label, "");
                return err = fail(label, "override \"" + key +
                                             "\": " + why.substr(why.rfind(head, 0) == 0 ? head.size() : 0)),
                       false;
            }
            continue;
        }
        const TypeInfo* type = TypeRegistry::instance().find(tname);
        if (!type)
            return err = fail(label, "override \"" + key + "\": unknown component type '" + tname + "'"),
                   false;
        // isA also accepts derived types, so naming a base type reaches a derived component. With
        // several matches the first one is taken.
        Component* comp = firstComponentOf(target, [type](Component* c) { return c->type_->isA(*type); });
        if (!comp) return err = fail(label, "override \"" + key + "\": the object has no " + tname), false;
        if (!it.value().is_object())
            return err = fail(label, "override \"" + key + "\" must be an object"), false;
        // Queued behind the fields of the prefab's own components, which were added while the
        // prefab was made, so the override is written later and wins.
        pending_.push_back(PendingFields{comp, &it.value(), scope, label, true});
    }
    return true;
}

// Works through the queue in the order it was filled. Two entries for one component are written
// one after the other, and the later value stays.
bool SceneBuilder::applyFields(std::string& err) {
    for (auto& p : pending_) {
        const TypeInfo& type = *p.comp->type_;
        // resolve() looks in scope_ first, so it must match the entry being read before any of its
        // fields is handed to a reader.
        scope_ = p.scope;
        for (auto it = p.json->begin(); it != p.json->end(); ++it) {
            const std::string& key = it.key();
            // addComponents() has dealt with both keys. An override has not been through it, so
            // its "enabled" is applied below, and a "type" key there is looked up like any other
            // field.
            if (!p.isOverride && (key == "type" || key == "enabled")) continue;
            if (p.isOverride && key == "enabled") {
                if (!it.value().is_boolean())
                    return err = fail(p.label, type.name + ": \"enabled\" must be true or false"), false;
                p.comp->enabled_ = it.value().get<bool>();
                continue;
            }
            const FieldInfo* f = type.field(key);
            if (!f) return err = fail(p.label, type.name + ": unknown field \"" + key + "\""), false;
            std::string why;
            if (!f->read(type.self(p.comp), it.value(), *this, why))
                return err = fail(p.label, type.name + ": field \"" + key + "\": " + why), false;
        }
    }
    pending_.clear();
    scope_.clear();
    return true;
}

// Turns the text of a reference into an object or component, using ids_ and the current scope_. It
// needs the objects to exist, so it belongs to the second pass.
Object* SceneBuilder::resolve(const std::string& ref, std::string& err) {
    if (ref.rfind("prefab:", 0) == 0) {
        // Skips the 7 characters of "prefab:", so "prefab:Coin" asks for the template "Coin" and
        // not for an object of this build.
        GameObject* t = engine_.prefabTemplate(ref.substr(7), err);
        return t;
    }
    if (ref.empty() || ref[0] != '#') {
        err = "a reference is written \"#id\", \"#id:Type\" or \"prefab:Name\", not \"" + ref + "\"";
        return nullptr;
    }
    std::string body = ref.substr(1);
    std::string typeName;
    // Splits at the last colon: "#gate/lamp:Light" gives the id "gate/lamp" and the type "Light".
    // An id that itself contains a colon would therefore lose its tail to the type.
    if (auto colon = body.rfind(':'); colon != std::string::npos) {
        typeName = body.substr(colon + 1);
        body = body.substr(0, colon);
    }
    GameObject* o = nullptr;
    // The local id hides an outer one of the same name. Just two places are tried: in scope "a/b/"
    // the reference "#x" looks for "a/b/x" and then for "x", but not for "a/x".
    if (auto it = ids_.find(scope_ + body); it != ids_.end())
        o = it->second;
    else if (auto it2 = ids_.find(body); it2 != ids_.end())
        o = it2->second;
    // Also reached by the id of a group, which is stored with a null object because it stands for
    // several.
    if (!o) {
        err = "unknown reference \"" + ref + "\"";
        return nullptr;
    }
    if (typeName.empty()) return o;
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type) {
        err = "unknown component type '" + typeName + "' in \"" + ref + "\"";
        return nullptr;
    }
    // The same matching as for overrides: the first component that is of the type or derived from
    // it.
    if (Component* c = firstComponentOf(o, [type](Component* c) { return c->type_->isA(*type); })) return c;
    err = "\"" + body + "\" has no " + typeName;
    return nullptr;
}

}  // namespace eng
