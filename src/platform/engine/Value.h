#pragma once
// The one argument an operation called by name can take: nothing, a bool, an int, a float,
// a string, a vector or an object (a game object or a component).
#include <string>
#include <variant>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace eng {

class Value {
public:
    enum class Kind { None, Bool, Int, Float, String, Vec3, Object };

    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(static_cast<float>(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const vec3& v) : data_(v) {}
    Value(Object* o) : data_(Ref<Object>(o)) {}
    template <class T>
    Value(const Ref<T>& r) : data_(Ref<Object>(static_cast<Object*>(r.get()))) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNone() const { return kind() == Kind::None; }

    // Conversions an operation's parameter accepts: ints and floats convert into each other,
    // nothing else does. False when the value does not fit.
    bool asBool(bool& out) const;
    bool asInt(int& out) const;
    bool asFloat(float& out) const;
    bool asString(std::string& out) const;
    bool asVec3(vec3& out) const;
    Object* asObject() const;  // nullptr unless an object that still exists

    std::string describe() const;  // for error lines
    bool operator==(const Value& o) const = default;

private:
    std::variant<std::monostate, bool, int, float, std::string, vec3, Ref<Object>> data_;
};

}  // namespace eng
