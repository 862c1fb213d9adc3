#pragma once
// One registry of component types, their fields and their operations by name. Scene files set
// fields, events call operations, messages and delayed calls reach operations, all by name and
// all through this registry.
//
//   void GamePlay::bind(Binder<GamePlay>& b) {
//       b.field("Levels", &GamePlay::Levels);
//       b.method("StartGame", &GamePlay::StartGame);
//   }
//   TypeRegistry::instance().add<GamePlay>("GamePlay");
//
// Records (plain structs) bind their own fields with `static void bind(RecordBinder<R>&)` and can
// then be used as fields, in lists, and read from or written to JSON text.
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Math.h"
#include "platform/engine/Value.h"

namespace eng {

using Json = nlohmann::json;
class GameObject;
class Engine;

// The first component of `o` (or of the object `o` is a component of) that passes `pred`.
Component* firstComponentOf(Object* o, const std::function<bool(Component*)>& pred);

// Resolves references while scene data is read: "#id" is an object of the file, "#id:Type" a
// component on it, "prefab:Name" a template from assets/prefabs.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Object* resolve(const std::string& ref, std::string& err) {
        err = "references cannot be used here (\"" + ref + "\")";
        return nullptr;
    }
    // Scene files reject unknown keys in records; web data ignores them.
    bool strict = true;
};

// Maps objects of a copied tree to their copies; anything outside the tree maps to itself.
class RefRemap {
public:
    virtual ~RefRemap() = default;
    virtual Object* map(Object* o) const { return o; }
};

// Field type support: read from JSON, write to JSON, copy with remapped references.
// Specialised below for the built-in kinds; platform areas add their asset kinds through
// AssetTraits, records through bind().
template <class T, class Enable = void>
struct FieldTraits;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<bool(void* self, const Json& j, LoadContext& ctx, std::string& err)> read;
    std::function<Json(const void* self)> write;
    std::function<void(const void* src, void* dst, const RefRemap& remap)> copy;
};

struct MethodInfo {
    std::string name;
    int id = -1;
    int arity = 0;
    std::string argTypeName;
    bool routine = false;
    std::function<bool(Component* self, const Value& arg, std::string& err)> call;
    std::function<bool(const Value& arg)> accepts;
};

enum HookFlags : uint32_t { HookUpdate = 1, HookLateUpdate = 2, HookGUI = 4 };

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract bases
    std::function<void*(Component*)> self;               // what the field accessors expect
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t hooks = 0;
    std::vector<int> methodById;
    // Called once for each loaded scene that holds a component of this type (switched on or
    // not), after its objects woke and before the subsystems hear that it loaded: the type makes
    // sure the subsystem it works with exists, so that the subsystem prepares for the scene while
    // it loads rather than when the first such component appears later.
    void (*sceneLoaded)(Engine&) = nullptr;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    const MethodInfo* method(int id) const {
        if (id < 0 || static_cast<size_t>(id) >= methodById.size()) return nullptr;
        int i = methodById[static_cast<size_t>(id)];
        return i < 0 ? nullptr : &methods[static_cast<size_t>(i)];
    }
    bool isA(const TypeInfo& other) const;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

// ---- operation arguments ---------------------------------------------------------------

template <class A, class Enable = void>
struct ArgTraits;

template <>
struct ArgTraits<bool> {
    using Stored = bool;
    static constexpr const char* name = "bool";
    static bool get(const Value& v, bool& out) { return v.asBool(out); }
};
template <>
struct ArgTraits<int> {
    using Stored = int;
    static constexpr const char* name = "int";
    static bool get(const Value& v, int& out) { return v.asInt(out); }
};
template <>
struct ArgTraits<float> {
    using Stored = float;
    static constexpr const char* name = "float";
    static bool get(const Value& v, float& out) { return v.asFloat(out); }
};
template <>
struct ArgTraits<std::string> {
    using Stored = std::string;
    static constexpr const char* name = "string";
    static bool get(const Value& v, std::string& out) { return v.asString(out); }
};
template <>
struct ArgTraits<vec3> {
    using Stored = vec3;
    static constexpr const char* name = "vector";
    static bool get(const Value& v, vec3& out) { return v.asVec3(out); }
};
template <>
struct ArgTraits<Value> {
    using Stored = Value;
    static constexpr const char* name = "value";
    static bool get(const Value& v, Value& out) {
        out = v;
        return true;
    }
};
// Objects: a game object or a component, passed as a pointer or a Ref.
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    using Stored = T*;
    static constexpr const char* name = "object";
    static bool get(const Value& v, T*& out);
};
template <class T>
struct ArgTraits<Ref<T>> {
    using Stored = Ref<T>;
    static constexpr const char* name = "object";
    static bool get(const Value& v, Ref<T>& out) {
        T* p = nullptr;
        if (!ArgTraits<T*>::get(v, p)) return false;
        out = p;
        return true;
    }
};
template <class T>
struct AssetTraits;
// Assets (clips, sprites ...) arrive by name.
template <class T>
struct ArgTraits<std::shared_ptr<T>> {
    using Stored = std::shared_ptr<T>;
    static constexpr const char* name = "asset name";
    static bool get(const Value& v, Stored& out) {
        std::string n, err;
        if (!v.asString(n)) return false;
        std::shared_ptr<std::remove_const_t<T>> a;
        try {  // an asset file the loaders did not foresee must not end the game
            a = AssetTraits<std::remove_const_t<T>>::load(n, err);
        } catch (const std::exception&) {
            return false;
        }
        if (!a) return false;
        out = a;
        return true;
    }
};
template <class A>
using ArgOf = ArgTraits<std::remove_cv_t<std::remove_reference_t<A>>>;

// ---- the registry ----------------------------------------------------------------------

class TypeRegistry {
public:
    static TypeRegistry& instance();

    // Registers T under `name` (once; a second call returns the first registration).
    template <class T>
    const TypeInfo& add(std::string name);
    template <class T>
    const TypeInfo* find() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it == byType_.end() ? nullptr : it->second;
    }
    template <class T>
    const TypeInfo& require() const {
        const TypeInfo* t = find<T>();
        if (!t) unregistered(typeid(T).name());
        return *t;
    }
    const TypeInfo* find(std::string_view name) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // Operation names are interned to small ids shared by every type.
    static int internMethod(std::string_view name);
    static int findMethod(std::string_view name);  // -1 when no type has such an operation

    void finish(TypeInfo& info);

private:
    [[noreturn]] static void unregistered(const char* cppName);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

namespace detail {
template <class M>
FieldInfo makeField(std::string name, std::function<M*(void*)> at) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<M>::typeName();
    f.read = [at](void* self, const Json& j, LoadContext& ctx, std::string& err) {
        return FieldTraits<M>::read(j, *at(self), ctx, err);
    };
    f.write = [at](const void* self) { return FieldTraits<M>::write(*at(const_cast<void*>(self))); };
    f.copy = [at](const void* src, void* dst, const RefRemap& remap) {
        FieldTraits<M>::copy(*at(const_cast<void*>(src)), *at(dst), remap);
    };
    return f;
}
}  // namespace detail

template <class R>
class RecordBinder {
public:
    explicit RecordBinder(RecordInfo& info) : info_(info) {}
    template <class M, class C>
    void field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, R>);
        info_.fields.push_back(detail::makeField<M>(
            std::move(name), [member](void* self) { return &(static_cast<R*>(self)->*member); }));
    }

private:
    RecordInfo& info_;
};

template <class R>
concept BindableRecord = requires(RecordBinder<R>& b) { R::bind(b); };

template <BindableRecord R>
const RecordInfo& recordInfo() {
    static const RecordInfo info = [] {
        RecordInfo i;
        i.name = typeid(R).name();
        RecordBinder<R> b(i);
        R::bind(b);
        return i;
    }();
    return info;
}

template <class T>
class Binder {
public:
    explicit Binder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    void field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields.push_back(detail::makeField<M>(
            std::move(name), [member](void* self) { return &(static_cast<T*>(self)->*member); }));
    }

    template <class C, class R>
    void method(std::string name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        MethodInfo m = begin(std::move(name), 0, "");
        m.routine = std::is_same_v<R, Routine>;
        m.call = [fn](Component* self, const Value&, std::string&) {
            T* t = static_cast<T*>(self);
            if constexpr (std::is_same_v<R, Routine>)
                self->startRoutine((t->*fn)());
            else
                (t->*fn)();
            return true;
        };
        m.accepts = [](const Value&) { return true; };
        info_.methods.push_back(std::move(m));
    }

    template <class C, class R, class A>
    void method(std::string name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = ArgOf<A>;
        MethodInfo m = begin(std::move(name), 1, Arg::name);
        m.routine = std::is_same_v<R, Routine>;
        std::string mname = m.name;
        m.call = [fn, mname](Component* self, const Value& v, std::string& err) {
            typename Arg::Stored a{};
            if (!Arg::get(v, a)) {
                err = "operation '" + mname + "' takes " + Arg::name + ", not " + v.describe();
                return false;
            }
            T* t = static_cast<T*>(self);
            if constexpr (std::is_same_v<R, Routine>)
                self->startRoutine((t->*fn)(a));
            else
                (t->*fn)(a);
            return true;
        };
        m.accepts = [](const Value& v) {
            typename Arg::Stored a{};
            return Arg::get(v, a) || v.kind() == Value::Kind::Object;
        };
        info_.methods.push_back(std::move(m));
    }

    // Takes over the fields and operations of an already registered base type.
    template <class Base>
    void inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        const TypeInfo& b = TypeRegistry::instance().require<Base>();
        info_.base = &b;
        for (const FieldInfo& bf : b.fields) {
            FieldInfo f = bf;
            auto toBase = [](void* self) -> void* { return static_cast<Base*>(static_cast<T*>(self)); };
            f.read = [r = bf.read, toBase](void* self, const Json& j, LoadContext& ctx, std::string& err) {
                return r(toBase(self), j, ctx, err);
            };
            f.write = [w = bf.write, toBase](const void* self) { return w(toBase(const_cast<void*>(self))); };
            f.copy = [c = bf.copy, toBase](const void* src, void* dst, const RefRemap& remap) {
                c(toBase(const_cast<void*>(src)), toBase(dst), remap);
            };
            info_.fields.push_back(std::move(f));
        }
        for (const MethodInfo& bm : b.methods) info_.methods.push_back(bm);
        if (!info_.sceneLoaded) info_.sceneLoaded = b.sceneLoaded;
    }

    // See TypeInfo::sceneLoaded.
    void onSceneLoaded(void (*hook)(Engine&)) { info_.sceneLoaded = hook; }

private:
    MethodInfo begin(std::string name, int arity, std::string argName) {
        MethodInfo m;
        m.id = TypeRegistry::internMethod(name);
        m.name = std::move(name);
        m.arity = arity;
        m.argTypeName = std::move(argName);
        return m;
    }
    TypeInfo& info_;
};

template <class T>
concept BindableComponent = requires(Binder<T>& b) { T::bind(b); };

template <class T>
const TypeInfo& TypeRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (const TypeInfo* existing = find<T>()) return *existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = std::type_index(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) info->hooks |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
        info->hooks |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) info->hooks |= HookGUI;
    if constexpr (BindableComponent<T>) {
        Binder<T> b(*info);
        T::bind(b);
    }
    finish(*info);
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[raw->name] = raw;
    byType_[raw->cppType] = raw;
    return *raw;
}

template <class T>
bool ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>>::get(const Value& v, T*& out) {
    if (v.kind() != Value::Kind::Object) return false;
    Object* o = v.asObject();
    if (!o) {
        out = nullptr;
        return true;  // a destroyed object arrives as null, as a pointer would
    }
    if (auto* t = dynamic_cast<T*>(o)) {
        out = t;
        return true;
    }
    // A game object stands for its first component of the wanted type.
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* c = firstComponentOf(o, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; })) {
            out = dynamic_cast<T*>(c);
            return true;
        }
    }
    return false;
}

// ---- field kinds -------------------------------------------------------------------------

std::string jsonKindName(const Json& j);

template <>
struct FieldTraits<bool> {
    static std::string typeName() { return "bool"; }
    static bool read(const Json& j, bool& v, LoadContext&, std::string& err) {
        if (!j.is_boolean()) return err = "expected true or false, got " + jsonKindName(j), false;
        v = j.get<bool>();
        return true;
    }
    static Json write(const bool& v) { return v; }
    static void copy(const bool& s, bool& d, const RefRemap&) { d = s; }
};

template <>
struct FieldTraits<int> {
    static std::string typeName() { return "int"; }
    static bool read(const Json& j, int& v, LoadContext&, std::string& err) {
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) return err = "integer out of range", false;
            v = static_cast<int>(j.get<uint64_t>());
            return true;
        }
        if (j.is_number_integer()) {
            int64_t x = j.get<int64_t>();
            if (x < INT_MIN || x > INT_MAX) return err = "integer out of range", false;
            v = static_cast<int>(x);
            return true;
        }
        return err = "expected an integer, got " + jsonKindName(j), false;
    }
    static Json write(const int& v) { return v; }
    static void copy(const int& s, int& d, const RefRemap&) { d = s; }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string typeName() { return "float"; }
    static bool read(const Json& j, F& v, LoadContext&, std::string& err) {
        if (!j.is_number()) return err = "expected a number, got " + jsonKindName(j), false;
        double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<F>::max()))
            return err = "number out of range", false;
        v = static_cast<F>(d);
        return true;
    }
    static Json write(const F& v) { return v; }
    static void copy(const F& s, F& d, const RefRemap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static std::string typeName() { return "string"; }
    static bool read(const Json& j, std::string& v, LoadContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a string, got " + jsonKindName(j), false;
        v = j.get<std::string>();
        return true;
    }
    static Json write(const std::string& v) { return v; }
    static void copy(const std::string& s, std::string& d, const RefRemap&) { d = s; }
};

bool readNumbers(const Json& j, float* out, size_t n, std::string& err);

template <>
struct FieldTraits<vec3> {
    static std::string typeName() { return "vector"; }
    static bool read(const Json& j, vec3& v, LoadContext&, std::string& err) {
        return readNumbers(j, &v.x, 3, err);
    }
    static Json write(const vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void copy(const vec3& s, vec3& d, const RefRemap&) { d = s; }
};

template <>
struct FieldTraits<vec2> {
    static std::string typeName() { return "vector2"; }
    static bool read(const Json& j, vec2& v, LoadContext&, std::string& err) {
        return readNumbers(j, &v.x, 2, err);
    }
    static Json write(const vec2& v) { return Json::array({v.x, v.y}); }
    static void copy(const vec2& s, vec2& d, const RefRemap&) { d = s; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<quat> {
    static std::string typeName() { return "rotation"; }
    static bool read(const Json& j, quat& v, LoadContext&, std::string& err) {
        vec3 e;
        if (!readNumbers(j, &e.x, 3, err)) return false;
        v = eulerToQuat(e);
        return true;
    }
    static Json write(const quat& v) {
        vec3 e = quatToEuler(v);
        return Json::array({e.x, e.y, e.z});
    }
    static void copy(const quat& s, quat& d, const RefRemap&) { d = s; }
};

// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
    static std::string typeName() { return "colour"; }
    static bool read(const Json& j, Color& v, LoadContext&, std::string& err);
    static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void copy(const Color& s, Color& d, const RefRemap&) { d = s; }
};

// Enumerations: their integer value, or a name when EnumNames<E> lists them.
template <class E>
struct EnumNames {
    static constexpr bool available = false;
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() { return "enumeration"; }
    static bool read(const Json& j, E& v, LoadContext& ctx, std::string& err) {
        if constexpr (EnumNames<E>::available) {
            if (j.is_string()) {
                const std::string s = j.get<std::string>();
                for (auto& [value, name] : EnumNames<E>::list())
                    if (s == name) return v = value, true;
                return err = "unknown name \"" + s + "\"", false;
            }
        }
        int i = 0;
        if (!FieldTraits<int>::read(j, i, ctx, err)) return false;
        v = static_cast<E>(i);
        return true;
    }
    static Json write(const E& v) { return static_cast<int>(v); }
    static void copy(const E& s, E& d, const RefRemap&) { d = s; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string typeName() { return "list of " + FieldTraits<T>::typeName(); }
    static bool read(const Json& j, std::vector<T>& v, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list, got " + jsonKindName(j), false;
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<T>::read(j[i], out[i], ctx, err)) {
                err = "element " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldTraits<T>::write(e));
        return a;
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, const RefRemap& remap) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(s[i], d[i], remap);
    }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static std::string typeName() { return "reference"; }
    static bool read(const Json& j, Ref<T>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_string()) return err = "expected a reference such as \"#id\", got " + jsonKindName(j), false;
        Object* o = ctx.resolve(j.get<std::string>(), err);
        if (!o) return false;
        T* t = nullptr;
        Value val(o);
        if (!ArgTraits<T*>::get(val, t) || !t) {
            err = "\"" + j.get<std::string>() + "\" is not of the field's type";
            return false;
        }
        v = t;
        return true;
    }
    static Json write(const Ref<T>&) { return nullptr; }
    static void copy(const Ref<T>& s, Ref<T>& d, const RefRemap& remap) {
        Object* m = remap.map(s.get());
        d = m ? dynamic_cast<T*>(m) : nullptr;
    }
};

// Assets (clips, sprites, textures, meshes, materials, animation sets) are shared handles named
// in scene files. Each platform area specialises AssetTraits for its kinds:
//   static constexpr const char* kind;                       e.g. "audio clip"
//   static std::shared_ptr<T> load(const std::string& name, std::string& err);
//   static std::string nameOf(const T&);
template <class T>
struct AssetTraits;

template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    using Base = std::remove_const_t<T>;
    static std::string typeName() { return AssetTraits<Base>::kind; }
    static bool read(const Json& j, std::shared_ptr<T>& v, LoadContext&, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_string()) return err = std::string("expected the name of a ") + AssetTraits<Base>::kind, false;
        std::shared_ptr<Base> a;
        try {  // an asset file the loaders did not foresee is this field's error, not an abort
            a = AssetTraits<Base>::load(j.get<std::string>(), err);
        } catch (const std::exception& e) {
            return err = std::string(AssetTraits<Base>::kind) + " \"" + j.get<std::string>() + "\": " + e.what(),
                   false;
        }
        if (!a) return false;
        v = a;
        return true;
    }
    static Json write(const std::shared_ptr<T>& v) {
        return v ? Json(AssetTraits<Base>::nameOf(*v)) : Json(nullptr);
    }
    static void copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const RefRemap&) { d = s; }
};

template <BindableRecord R>
struct FieldTraits<R> {
    static std::string typeName() { return "record"; }
    static bool read(const Json& j, R& v, LoadContext& ctx, std::string& err) {
        if (!j.is_object()) return err = "expected an object, got " + jsonKindName(j), false;
        const RecordInfo& info = recordInfo<R>();
        R out = v;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = info.field(it.key());
            if (!f) {
                if (!ctx.strict) continue;
                err = "unknown field '" + it.key() + "'";
                return false;
            }
            if (!f->read(&out, it.value(), ctx, err)) {
                err = "field '" + it.key() + "': " + err;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json write(const R& v) {
        Json o = Json::object();
        for (auto& f : recordInfo<R>().fields) o[f.name] = f.write(&v);
        return o;
    }
    static void copy(const R& s, R& d, const RefRemap& remap) {
        for (auto& f : recordInfo<R>().fields) f.copy(&s, &d, remap);
    }
};

// ---- record <-> JSON text ------------------------------------------------------------------

// Deepest nesting of arrays and objects in a JSON text (strings skipped); counted before parsing
// so that hostile input cannot exhaust the stack.
int jsonNestingDepth(std::string_view text);

// Reads a record from JSON text: keys matched exactly, unknown keys ignored, absent keys leave
// the field as it was, a value of the wrong type or out of range is refused. Never throws.
template <BindableRecord R>
bool recordFromJson(std::string_view text, R& out, std::string& err, int maxDepth = 32) {
    if (jsonNestingDepth(text) > maxDepth) return err = "JSON nested too deeply", false;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return err = "malformed JSON", false;
    LoadContext ctx;
    ctx.strict = false;
    R tmp = out;
    if (!FieldTraits<R>::read(j, tmp, ctx, err)) return false;
    out = std::move(tmp);
    return true;
}

// Reads a record from a JSON file of the game's own assets: keys matched exactly, unknown keys
// refused, absent keys leave the field as it was. False with "FILE: field 'x': ..." when the file is
// missing, not JSON or not of the record's form; `out` is then untouched.
template <BindableRecord R>
bool recordFromFile(const std::filesystem::path& file, R& out, std::string& err) {
    std::string text, why;
    switch (readTextFile(file, text, why)) {
        case FileRead::Missing:
            return err = "cannot read \"" + file.string() + "\"", false;
        case FileRead::Failed:
            return err = "\"" + file.string() + "\": " + why, false;
        case FileRead::Ok:
            break;
    }
    Json j;
    if (!parseJsonText(text, j, why)) return err = "\"" + file.string() + "\": " + why, false;
    LoadContext ctx;  // strict
    R tmp = out;
    if (!FieldTraits<R>::read(j, tmp, ctx, err)) return err = "\"" + file.string() + "\": " + err, false;
    out = std::move(tmp);
    return true;
}

template <BindableRecord R>
std::string recordToJson(const R& r) {
    return FieldTraits<R>::write(r).dump();
}

}  // namespace eng
