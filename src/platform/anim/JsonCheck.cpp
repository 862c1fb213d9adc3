/*
 * Reads members out of parsed JSON, checking type and range, and throws CheckError through fail at
 * the first fault. Each reader takes the path of the object it reads, so that the error can name
 * the exact place. The readers look members up with find: the optional ones pass absence on or use
 * a fallback, and the required ones turn it into a fault. readFile differs in that it reports by
 * return value and does not throw.
 */
#include "platform/anim/JsonCheck.h"

#include <cmath>
#include <limits>

namespace anim::detail {

void fail(std::string where, std::string what) {
    throw CheckError{std::move(where), std::move(what)};
}

// For example, "clips[2]" and "name" give "clips[2].name"; at the top level the key stands alone.
std::string member(const std::string& where, std::string_view key) {
    if (where.empty()) return std::string(key);
    return where + "." + std::string(key);
}

std::string element(const std::string& where, size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

std::string formatError(std::string_view source, const CheckError& e) {
    std::string line(source);
    line += ": ";
    if (!e.where.empty()) {
        line += e.where;
        line += ": ";
    }
    line += e.what;
    return line;
}

void requireObject(const Json& j, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) fail(where, "must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view k : keys) known = known || it.key() == k;
        if (!known) fail(member(where, it.key()), "unknown key");
    }
}

// The pointer leads into obj and is good only while obj lives unchanged. A member written as null
// is still found, so it fails the type checks and does not count as absent.
const Json* find(const Json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<std::string> optionalName(const Json& obj, std::string_view key, const std::string& where) {
    const Json* v = find(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(member(where, key), "must be a string");
    std::string s = v->get<std::string>();
    if (s.empty()) fail(member(where, key), "must not be empty");
    return s;
}

std::string requireName(const Json& obj, std::string_view key, const std::string& where) {
    std::optional<std::string> s = optionalName(obj, key, where);
    if (!s) fail(member(where, key), "is missing");
    return *s;
}

std::optional<float> optionalNumber(const Json& obj, std::string_view key, const std::string& where) {
    const Json* v = find(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(member(where, key), "must be a number");
    // Read as a double so that the range is tested before narrowing: 1e39 is a valid double but
    // exceeds the largest float, about 3.4e38.
    double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        fail(member(where, key), "is out of range");
    return static_cast<float>(d);
}

float requireNumber(const Json& obj, std::string_view key, const std::string& where) {
    std::optional<float> f = optionalNumber(obj, key, where);
    if (!f) fail(member(where, key), "is missing");
    return *f;
}

std::optional<int> optionalInteger(const Json& obj, std::string_view key, const std::string& where) {
    const Json* v = find(obj, key);
    if (!v) return std::nullopt;
    // Goes by how the number is stored, so 2.0 is rejected although its value is whole.
    if (!v->is_number_integer()) fail(member(where, key), "must be a whole number");
    // Unsigned values are compared as unsigned. Read as int64_t, 18446744073709551615 would become
    // -1 and pass the range test below.
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            fail(member(where, key), "is out of range");
        return static_cast<int>(v->get<uint64_t>());
    }
    int64_t i = v->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        fail(member(where, key), "is out of range");
    return static_cast<int>(i);
}

bool optionalBool(const Json& obj, std::string_view key, const std::string& where, bool fallback) {
    const Json* v = find(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(member(where, key), "must be true or false");
    return v->get<bool>();
}

const Json& arrayMember(const Json& obj, std::string_view key, const std::string& where, bool required) {
    // Static, because the function returns a reference that must outlive the call.
    static const Json empty = Json::array();
    const Json* v = find(obj, key);
    if (!v) {
        if (required) fail(member(where, key), "is missing");
        return empty;
    }
    if (!v->is_array()) fail(member(where, key), "must be an array");
    return *v;
}

Json parseText(std::string_view text) {
    Json doc;
    std::string why;
    // The place is left empty because the fault concerns the whole text, so the line reads
    // "source: why".
    if (!eng::parseJsonText(text, doc, why)) fail("", why);
    return doc;
}

bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::string why;
    switch (eng::readTextFile(path, text, why)) {
        case eng::FileRead::Ok:
            return true;
        case eng::FileRead::Missing:
            error = path + ": cannot open file";
            return false;
        // Leaves the switch for the message below, which adds the reason the read gave.
        case eng::FileRead::Failed:
            break;
    }
    error = path + ": cannot read file: " + why;
    return false;
}

void requireType(const Json& j, std::string_view expected) {
    // Tested here as well as in requireObject, since this check can run first.
    if (!j.is_object()) fail("", "must be a JSON object");
    const Json* t = find(j, "type");
    if (!t) fail("type", "is missing (expected \"" + std::string(expected) + "\")");
    // The string test must come first, as get would throw the library's own type error on another
    // type. dump can print a value of any type, so a type of 5 is reported as found 5.
    if (!t->is_string() || t->get<std::string>() != expected)
        fail("type", "must be \"" + std::string(expected) + "\", found " + t->dump());
}

}  // namespace anim::detail
