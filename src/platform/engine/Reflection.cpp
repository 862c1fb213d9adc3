#include "platform/engine/Reflection.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/GameObject.h"

namespace eng {

namespace {
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        // FNV-1a: short operation names hash in a few nanoseconds.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct MethodNames {
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;
};
MethodNames& methodNames() {
    static MethodNames* n = new MethodNames;
    return *n;
}
}  // namespace

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry* r = new TypeRegistry;
    return *r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

int TypeRegistry::internMethod(std::string_view name) {
    auto& ids = methodNames().ids;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

int TypeRegistry::findMethod(std::string_view name) {
    auto& ids = methodNames().ids;
    auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

void TypeRegistry::finish(TypeInfo& info) {
    int maxId = -1;
    for (auto& m : info.methods) maxId = std::max(maxId, m.id);
    info.methodById.assign(static_cast<size_t>(maxId + 1), -1);
    // A later binding of the same name (a derived type's own) wins over an inherited one.
    for (size_t i = 0; i < info.methods.size(); ++i)
        info.methodById[static_cast<size_t>(info.methods[i].id)] = static_cast<int>(i);
}

void TypeRegistry::unregistered(const char* cppName) {
    std::fprintf(stderr, "fatal: component type %s is used but was never registered\n", cppName);
    std::abort();
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The last binding of a name wins, so a derived type can rebind an inherited field.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const { return method(TypeRegistry::findMethod(n)); }

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

Component* firstComponentOf(Object* o, const std::function<bool(Component*)>& pred) {
    GameObject* g = dynamic_cast<GameObject*>(o);
    if (!g)
        if (auto* c = dynamic_cast<Component*>(o)) g = &c->gameObject();
    if (!g) return nullptr;
    for (auto& c : g->components())
        if (pred(c.get())) return c.get();
    return nullptr;
}

std::string jsonKindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

bool readNumbers(const Json& j, float* out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected a list of " + std::to_string(n) + " numbers, got " + jsonKindName(j);
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return err = "expected a list of numbers", false;
        double d = j[i].get<double>();
        if (!std::isfinite(d)) return err = "number out of range", false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool FieldTraits<Color>::read(const Json& j, Color& v, LoadContext&, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return err = "expected \"#rrggbb\" or \"#rrggbbaa\"", false;
        auto hex = [&](size_t at) { return static_cast<float>(std::strtoul(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return err = "bad colour digits", false;
        v = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        if (!readNumbers(j, c, j.size(), err)) return false;
        v = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    err = "expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\"), got " + jsonKindName(j);
    return false;
}

int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{')
            deepest = std::max(deepest, ++depth);
        else if (ch == ']' || ch == '}')
            --depth;
    }
    return deepest;
}

}  // namespace eng
