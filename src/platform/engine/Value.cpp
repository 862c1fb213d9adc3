/*
 * Reads the held variant as the type a caller asks for and words it for error lines. Each
 * bool-returning conversion writes its result only on success, so a failed one leaves the caller's
 * variable as it was.
 */
#include "platform/engine/Value.h"

#include <fmt/format.h>

namespace eng {

bool Value::asBool(bool& out) const {
    if (auto* b = std::get_if<bool>(&data_)) {
        out = *b;
        return true;
    }
    return false;
}

bool Value::asInt(int& out) const {
    if (auto* i = std::get_if<int>(&data_)) {
        out = *i;
        return true;
    }
    if (auto* f = std::get_if<float>(&data_)) {
        // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
        out = static_cast<int>(*f);
        return true;
    }
    return false;
}

bool Value::asFloat(float& out) const {
    if (auto* f = std::get_if<float>(&data_)) {
        out = *f;
        return true;
    }
    if (auto* i = std::get_if<int>(&data_)) {
        // A float holds whole numbers exactly only up to 16777216; beyond that an int may be
        // rounded, as 16777217 is to 16777216.
        out = static_cast<float>(*i);
        return true;
    }
    return false;
}

bool Value::asString(std::string& out) const {
    if (auto* s = std::get_if<std::string>(&data_)) {
        out = *s;
        return true;
    }
    return false;
}

bool Value::asVec3(vec3& out) const {
    if (auto* v = std::get_if<vec3>(&data_)) {
        out = *v;
        return true;
    }
    return false;
}

Object* Value::asObject() const {
    if (auto* r = std::get_if<Ref<Object>>(&data_)) return r->get();
    return nullptr;
}

std::string Value::describe() const {
    // kind() is the variant's index cast to Kind, so the enum and the variant's alternatives must
    // stay in the same order, or std::get below throws.
    switch (kind()) {
        case Kind::None: return "nothing";
        case Kind::Bool: return std::get<bool>(data_) ? "true" : "false";
        case Kind::Int: return fmt::format("{}", std::get<int>(data_));
        case Kind::Float: return fmt::format("{}", std::get<float>(data_));
        case Kind::String: return fmt::format("\"{}\"", std::get<std::string>(data_));
        case Kind::Vec3: {
            auto v = std::get<vec3>(data_);
            return fmt::format("({}, {}, {})", v.x, v.y, v.z);
        }
        case Kind::Object: return asObject() ? "an object" : "a destroyed object";
    }
    return "?";
}

}  // namespace eng
