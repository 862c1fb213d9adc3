/*
 * Gives game objects their active flag, message delivery and child lookup by path, and leaves live
 * state and component creation to the Engine. Messages travel as integer method ids, and the forms
 * that take text translate the name first. All of them end in deliver, which offers the message to
 * each component of one object. Receivers may change the hierarchy, so walks over other objects
 * hold references instead of plain pointers.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace eng {

MessageName::MessageName(std::string_view name) : id_(TypeRegistry::internMethod(name)) {}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // An object that isn't live yet only stores the flag; the engine is told of changes to live
    // objects alone.
    if (live_) engine_->activationChanged(*this);
}

Component* GameObject::addComponent(const TypeInfo& type) {
    return engine_->addComponentTo(*this, type);
}

void GameObject::deliver(int methodId, const Value& arg) {
    // A negative id means no method of that name is known, so there is nothing to call.
    if (methodId < 0) return;
    std::string err;
    // Index loop: a receiver may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const MethodInfo* m = c->type_->method(methodId);
        // A component without the method is skipped silently. A failed call is logged, and the
        // remaining components still get the message.
        if (m && !m->call(c, arg, err)) Log::error("message to \"" + name_ + "\": " + err);
    }
}

void GameObject::sendMessage(const MessageName& name, const Value& arg) {
    deliver(name.id(), arg);
}

void GameObject::broadcastMessage(const MessageName& name, const Value& arg) {
    deliver(name.id(), arg);
    // Copy: a receiver may re-parent or create children.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(transform_.children().size());
    for (Transform* c : transform_.children()) kids.emplace_back(&c->gameObject());
    for (auto& k : kids)
        if (GameObject* o = k.get()) o->broadcastMessage(name, arg);
}

void GameObject::sendMessageUpwards(const MessageName& name, const Value& arg) {
    // The walk starts with this object itself and ends after the root, whose parent is null.
    Ref<GameObject> o(this);
    while (GameObject* g = o.get()) {
        g->deliver(name.id(), arg);
        o = g->parentObject();
    }
}

void GameObject::sendMessage(std::string_view name, const Value& arg) {
    deliver(TypeRegistry::findMethod(name), arg);
}
void GameObject::broadcastMessage(std::string_view name, const Value& arg) {
    int id = TypeRegistry::findMethod(name);
    // The lookup comes first because constructing a MessageName interns its name; an unknown name
    // ends here and isn't added to the table.
    if (id < 0) return;
    MessageName n(name);
    broadcastMessage(n, arg);
}
void GameObject::sendMessageUpwards(std::string_view name, const Value& arg) {
    int id = TypeRegistry::findMethod(name);
    if (id < 0) return;
    MessageName n(name);
    sendMessageUpwards(n, arg);
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // For "a/b" the first pass finds "a" and leaves "b"; the second has no slash, so it uses
        // the whole rest and stops. An empty path returns this object, and "a/" returns "a".
        std::string_view part = path.substr(0, slash);
        Transform* t = cur->transform_.find(part);
        if (!t) return nullptr;
        cur = &t->gameObject();
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

}  // namespace eng
