#pragma once
// A named object of a scene: tag, layer, active flag, a transform, and an ordered list of
// components. Created and destroyed through the Engine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Value.h"

namespace eng {

struct TypeInfo;
class Engine;

// An operation name interned once, so that hot senders skip the name lookup.
class MessageName {
public:
    explicit MessageName(std::string_view name);
    int id() const { return id_; }

private:
    int id_;
};

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) {
        if (layer_ == l) return;
        layer_ = l;
        transform_.markChanged();  // physics mirrors the layer
    }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    int sceneHandle() const { return scene_; }
    bool isTemplate() const { return template_; }
    bool destroyPending() const { return destroyPending_; }
    Engine& engine() const { return *engine_; }

    // Components, in order.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    GameObject* parentObject() const {
        return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
    }

    template <class T>
    T* addComponent();
    Component* addComponent(const TypeInfo& type);

    // Messages: every component of the reached objects that has an operation of that name runs
    // it with the argument. No receiver is required.
    void sendMessage(std::string_view name, const Value& arg = {});
    void broadcastMessage(std::string_view name, const Value& arg = {});  // this and descendants
    void sendMessageUpwards(std::string_view name, const Value& arg = {});  // this and ancestors
    void sendMessage(const MessageName& name, const Value& arg = {});
    void broadcastMessage(const MessageName& name, const Value& arg = {});
    void sendMessageUpwards(const MessageName& name, const Value& arg = {});

    // "Root/Child/Grandchild" below this object.
    GameObject* findChild(std::string_view path) const;

private:
    friend class Engine;
    friend class Transform;
    friend class SceneBuilder;
    GameObject(Engine& engine, std::string name);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* c : transform_.children())
            c->gameObject().collectInChildren<T>(out, includeInactive);
    }
    void deliver(int methodId, const Value& arg);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;      // hooks run for it (not staged, not a template)
    bool template_ = false;  // a prefab asset: never live, never found
    bool destroyPending_ = false;
    int scene_ = 0;
    int listIndex_ = -1;
};

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace eng

#include "platform/engine/Reflection.h"

namespace eng {
template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(TypeRegistry::instance().require<T>()));
}
}  // namespace eng
