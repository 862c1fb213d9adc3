#pragma once
// A scene event: an ordered list of listener calls set in the scene file (target object,
// component type, operation, fixed argument), plus listeners added in code. invoke() calls them
// in order; the game only decides when.
//
// In a scene file:
//   "OnEnterTrigger": [ {"target": "#door", "type": "GameObject", "method": "SetActive", "arg": false},
//                       {"target": "#gameplay", "type": "GamePlay", "method": "StartGame"} ]
// "dynamic": true passes the event's own argument (a slider's value) instead of "arg".
// An object argument is written {"ref": "#id"}.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace eng {

class GameObject;

struct EventListener {
    Ref<GameObject> target;
    std::string typeName;               // a component type, or "GameObject"
    const TypeInfo* type = nullptr;     // null for "GameObject"
    std::string methodName;
    const MethodInfo* method = nullptr;  // null for the game object's own operations
    Value arg;
    bool dynamic = false;
};

class Event {
public:
    void invoke(const Value& arg = {}) const;

    void addListener(std::function<void(const Value&)> fn) { runtime_.push_back(std::move(fn)); }
    void removeAllListeners() { runtime_.clear(); }
    void addPersistent(EventListener l) { persistent_.push_back(std::move(l)); }
    const std::vector<EventListener>& persistentListeners() const { return persistent_; }
    size_t listenerCount() const { return persistent_.size() + runtime_.size(); }

private:
    std::vector<EventListener> persistent_;
    std::vector<std::function<void(const Value&)>> runtime_;
};

// Operations every game object offers to events: "SetActive" (bool).
bool callGameObjectOperation(GameObject& target, const std::string& name, const Value& arg, std::string& err);
bool gameObjectHasOperation(const std::string& name);

template <>
struct FieldTraits<Event> {
    static std::string typeName() { return "event"; }
    static bool read(const Json& j, Event& v, LoadContext& ctx, std::string& err);
    static Json write(const Event&) { return Json::array(); }
    static void copy(const Event& s, Event& d, const RefRemap& remap);
};

// Reads an event argument: bool, number, string, [x, y, z] or {"ref": "#id"}.
bool valueFromJson(const Json& j, Value& out, LoadContext& ctx, std::string& err);

}  // namespace eng
