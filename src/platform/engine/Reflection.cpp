/*
 * Keeps the lookups behind the reflection registry and the JSON readers that are not templates.
 * Operation names become small dense ids in one process-wide table; finish() then gives each type
 * an array indexed by id, so a call by name costs one hash lookup and one array access. Ids are
 * handed out while types bind their methods, so finish() has to run after binding. The rest checks
 * JSON values and reports failures through a false result and an error text.
 */
#include "platform/engine/Reflection.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/GameObject.h"

namespace eng {

namespace {
// Operation names -> ids. Messages look a name up on every send, so this is an open-addressing
// table with a power-of-two size (no division) and the hash stored beside each name.
class MethodNames {
public:
    // Probes from the hash's home slot until the name or a free slot turns up. The loop has no
    // other end, so it relies on intern() keeping at least half the slots free.
    int find(std::string_view name) const {
        if (slots_.empty()) return -1;
        const uint64_t h = hash(name);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.id < 0) return -1;
            if (s.hash == h && s.name == name) return s.id;
        }
    }
    int intern(std::string_view name) {
        if (int id = find(name); id >= 0) return id;
        // Growing comes before the insert, so the table is never more than half full: 256 slots
        // take 128 names, and the 129th doubles the table to 512.
        if ((count_ + 1) * 2 > slots_.size()) grow();
        const int id = static_cast<int>(count_++);
        place(Slot{hash(name), std::string(name), id});
        return id;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        std::string name;
        int id = -1;
    };
    static uint64_t hash(std::string_view s) {
        // FNV-1a: short operation names hash in a few nanoseconds.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        // Folds high bits into the low ones, since the mask picks a slot from the low bits alone.
        return h ^ (h >> 29);
    }
    // Expects a name that is not in the table yet and at least one free slot; it checks neither.
    void place(Slot s) {
        for (size_t i = s.hash & mask_;; i = (i + 1) & mask_)
            if (slots_[i].id < 0) {
                slots_[i] = std::move(s);
                return;
            }
    }
    // A slot's position depends on the mask, so each entry is placed again. Its id travels with
    // it, which keeps ids already stored in MethodInfo valid.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (auto& s : old)
            if (s.id >= 0) place(std::move(s));
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};
MethodNames& methodNames() {
    // Never freed, so names can still be looked up while static objects are destroyed at exit.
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

int TypeRegistry::internMethod(std::string_view name) { return methodNames().intern(name); }

int TypeRegistry::findMethod(std::string_view name) { return methodNames().find(name); }

// Builds the id-to-index table. With methods of ids 2 and 5 it has six entries, and the four
// unused ones stay -1. A type without methods gets an empty table, which TypeInfo::method(int)
// treats as no match.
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

// Compares addresses, which works because the registry holds one TypeInfo for each type. A type is
// its own kind, and a base counts only if Binder::inherit linked it.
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

// A component leads to its owner, so its siblings are searched too and may be returned instead of
// it. Null, or an object that is neither kind, gives null.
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

// Writes elements as it goes: if the third is bad, the first two of `out` have already changed.
// Callers that need all or nothing read into a temporary.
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
        // Turns two digits into 0..1: in "#ff8000" hex(3) reads "80", 128 / 255, about 0.5.
        // strtoul stops silently at a bad digit, so the loop below checks them all before hex
        // runs.
        auto hex = [&](size_t at) { return static_cast<float>(std::strtoul(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return err = "bad colour digits", false;
        v = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starts at 1 so that a list of three numbers leaves alpha opaque.
        float c[4] = {1, 1, 1, 1};
        if (!readNumbers(j, c, j.size(), err)) return false;
        v = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    err = "expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\"), got " + jsonKindName(j);
    return false;
}

// Brackets inside strings do not count, and an escaped quote does not end a string: [{"a": "[["}]
// gives 2. It only counts and does not check that brackets match; that is left to the parser.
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
