/*
 * Converts the one variant value to plain text and to and from JSON, choosing by the kind it
 * currently holds. A new kind needs handling in both visitors and in fromJson.
 */
#include "services/SendDataPare.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace game {

std::string PareData::text() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // The shortest form of a double needs at most 24 characters, and to_chars writes no
            // terminator, so the string ends at the returned pointer.
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
            return ec == std::errc() ? std::string(buffer, end) : std::string();
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, v_);
}

eng::Json PareData::toJson() const {
    struct Visitor {
        eng::Json operator()(std::monostate) const { return nullptr; }
        eng::Json operator()(bool b) const { return b; }
        eng::Json operator()(long long i) const { return i; }
        // JSON has no NaN or infinity; such a value goes as its text.
        eng::Json operator()(double d) const {
            // Infinity is written as "inf", which fromJson reads back as a string, not a double.
            return std::isfinite(d) ? eng::Json(d) : eng::Json(PareData(d).text());
        }
        eng::Json operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, v_);
}

// Integers are tested before general numbers, which include them: 3 stays a long long, 3.0 becomes
// a double, and 9223372036854775808, one above LLONG_MAX, falls through to double. An array or
// object sets err and leaves the old value.
bool PareData::fromJson(const eng::Json& j, std::string& err) {
    if (j.is_null())
        v_ = std::monostate{};
    else if (j.is_boolean())
        v_ = j.get<bool>();
    else if (j.is_number_integer() && (!j.is_number_unsigned() || j.get<unsigned long long>() <= LLONG_MAX))
        v_ = j.get<long long>();
    else if (j.is_number())
        v_ = j.get<double>();
    else if (j.is_string())
        v_ = j.get<std::string>();
    else
        return err = "expected a number, a text, true, false or null", false;
    return true;
}

void SendDataPare::bind(eng::RecordBinder<SendDataPare>& b) {
    b.field("name", &SendDataPare::name);
    b.field("data", &SendDataPare::data);
}

}  // namespace game
