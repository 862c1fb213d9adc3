/*
 * Turns the listener lists of scene files into calls, runs them when the event fires and carries
 * them over when objects are copied. Reading does the checking: it resolves the target, type and
 * method, and tests a fixed argument against the method. invoke can therefore use the stored
 * pointers directly and deals only with what may have changed since, such as a lost target or
 * component. A listener with a null type is an operation of the game object itself and bypasses
 * the type registry.
 */
#include "platform/engine/Event.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace eng {

bool gameObjectHasOperation(const std::string& name) {
    // The reader accepts names by this test and invoke runs them through callGameObjectOperation,
    // so a new operation has to be added to both.
    return name == "SetActive";
}

bool callGameObjectOperation(GameObject& target, const std::string& name, const Value& arg,
                             std::string& err) {
    if (name == "SetActive") {
        bool on = false;
        if (!arg.asBool(on)) return err = "SetActive takes bool, not " + arg.describe(), false;
        target.setActive(on);
        return true;
    }
    err = "game objects have no operation '" + name + "'";
    return false;
}

void Event::invoke(const Value& arg) const {
    // Copies: a listener may change this event's lists.
    const auto persistent = persistent_;
    // Because of the copies, a listener added during the call is first run by the next invoke, and
    // one removed during it still runs this time.
    const auto runtime = runtime_;
    for (const EventListener& l : persistent) {
        GameObject* target = l.target.get();
        if (!target) continue;  // the target is gone
        const Value& a = l.dynamic ? arg : l.arg;
        std::string err;
        // A null type also means a null method, so this branch must come before any use of either.
        if (!l.type) {
            if (!callGameObjectOperation(*target, l.methodName, a, err)) Log::error("event: " + err);
            continue;
        }
        // The component is looked up at each call, since it may have been removed after loading.
        // isA also accepts a component of a derived type.
        Component* comp = firstComponentOf(target, [&l](Component* c) { return c->typeInfo().isA(*l.type); });
        if (!comp) {
            Log::error("event: \"" + target->name() + "\" has no " + l.typeName);
            continue;
        }
        if (!l.method->call(comp, a, err)) Log::error("event: " + err);
    }
    // Listeners added in code run after all those from the scene file and receive the caller's
    // argument.
    for (auto& fn : runtime) fn(arg);
}

bool valueFromJson(const Json& j, Value& out, LoadContext& ctx, std::string& err) {
    switch (j.type()) {
        case Json::value_t::null:
            out = Value();
            return true;
        case Json::value_t::boolean:
            out = Value(j.get<bool>());
            return true;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            int i = 0;
            // Integers go through the same reader as int fields, so a number it refuses fails here
            // too.
            if (!FieldTraits<int>::read(j, i, ctx, err)) return false;
            out = Value(i);
            return true;
        }
        case Json::value_t::number_float:
            out = Value(j.get<double>());
            return true;
        case Json::value_t::string:
            out = Value(j.get<std::string>());
            return true;
        case Json::value_t::array: {
            vec3 v;
            // Three numbers are written starting at v.x, which relies on x, y and z lying next to
            // each other in vec3.
            if (!readNumbers(j, &v.x, 3, err)) return false;
            out = Value(v);
            return true;
        }
        case Json::value_t::object: {
            if (j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
                Object* o = ctx.resolve(j["ref"].get<std::string>(), err);
                if (!o) return false;
                out = Value(o);
                return true;
            }
            err = "an object argument is written {\"ref\": \"#id\"}";
            return false;
        }
        default:
            err = "unsupported argument";
            return false;
    }
}

bool FieldTraits<Event>::read(const Json& j, Event& v, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) return err = "expected a list of listeners, got " + jsonKindName(j), false;
    // Listeners collect in a local event that replaces `v` only at the end, so an error in a later
    // entry leaves `v` as it was.
    Event out;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        auto fail = [&](const std::string& why) {
            // Positions count from 0: a fault in the second entry reads "listener 1: ...".
            err = "listener " + std::to_string(i) + ": " + why;
            return false;
        };
        if (!e.is_object()) return fail("expected an object");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "type" && it.key() != "method" && it.key() != "arg" &&
                it.key() != "dynamic")
                return fail("unknown key '" + it.key() + "'");
        if (!e.contains("target") || !e["target"].is_string()) return fail("needs a \"target\" reference");
        if (!e.contains("type") || !e["type"].is_string()) return fail("needs a \"type\"");
        if (!e.contains("method") || !e["method"].is_string()) return fail("needs a \"method\"");
        EventListener l;
        std::string why;
        Object* t = ctx.resolve(e["target"].get<std::string>(), why);
        if (!t) return fail(why);
        auto* target = dynamic_cast<GameObject*>(t);
        if (!target) return fail("the target must be an object (\"#id\"), not a component");
        l.target = target;
        l.typeName = e["type"].get<std::string>();
        l.methodName = e["method"].get<std::string>();
        if (e.contains("dynamic")) {
            if (!e["dynamic"].is_boolean()) return fail("\"dynamic\" must be true or false");
            l.dynamic = e["dynamic"].get<bool>();
        }
        if (e.contains("arg") && !valueFromJson(e["arg"], l.arg, ctx, why)) return fail(why);
        // `type` and `method` stay null in this branch, which is how invoke recognises the
        // object's own operations.
        if (l.typeName == "GameObject") {
            if (!gameObjectHasOperation(l.methodName))
                return fail("game objects have no operation '" + l.methodName + "'");
            // A dynamic argument is not known until the event fires, so its kind is tested then,
            // by asBool.
            if (!l.dynamic && l.arg.kind() != Value::Kind::Bool)
                return fail("SetActive needs a bool \"arg\"");
        } else {
            l.type = TypeRegistry::instance().find(l.typeName);
            if (!l.type) return fail("unknown type '" + l.typeName + "'");
            l.method = l.type->method(l.methodName);
            if (!l.method) return fail(l.typeName + " has no operation '" + l.methodName + "'");
            // A missing "arg" and an explicit null both leave an empty Value, so both are refused
            // for an operation that takes an argument.
            if (!l.dynamic && l.method->arity == 1 && l.arg.isNone())
                return fail("operation '" + l.methodName + "' needs an \"arg\" (" + l.method->argTypeName +
                            ")");
            if (!l.dynamic && l.method->arity == 1 && !l.method->accepts(l.arg))
                return fail("operation '" + l.methodName + "' takes " + l.method->argTypeName + ", not " +
                            l.arg.describe());
            // The target must already have its components when events are read, or a valid
            // listener is refused here.
            if (!firstComponentOf(target, [&l](Component* c) { return c->typeInfo().isA(*l.type); }))
                return fail("\"" + target->name() + "\" has no " + l.typeName);
        }
        out.addPersistent(std::move(l));
    }
    v = std::move(out);
    return true;
}

void FieldTraits<Event>::copy(const Event& s, Event& d, const RefRemap& remap) {
    Event out;
    // Each listener is taken by value so it can be redirected without touching the source. Only
    // persistent listeners are carried over; those added in code are not, and the assignment below
    // drops the ones `d` had.
    for (EventListener l : s.persistentListeners()) {
        Object* m = remap.map(l.target.get());
        l.target = dynamic_cast<GameObject*>(m);
        // A fixed object argument inside the copied tree points into the copy too.
        if (l.arg.kind() == Value::Kind::Object) l.arg = Value(remap.map(l.arg.asObject()));
        out.addPersistent(std::move(l));
    }
    d = std::move(out);
}

}  // namespace eng
