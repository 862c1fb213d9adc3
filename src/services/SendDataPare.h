#pragma once
// A name/value pair for a named game event. The value may be of any simple kind (or absent); the
// analytics package gets its text form, the second package the pair as JSON text:
//   SendDataPare("level", 3)  ->  {"name":"level","data":3}
#include <string>
#include <variant>

#include "platform/engine/Reflection.h"

namespace game {

class PareData {
public:
    PareData() = default;  // absent
    PareData(bool v) : v_(v) {}
    PareData(int v) : v_(static_cast<long long>(v)) {}
    PareData(long long v) : v_(v) {}
    PareData(double v) : v_(v) {}
    PareData(float v) : v_(static_cast<double>(v)) {}
    PareData(const char* v) {
        if (v) v_ = std::string(v);
    }
    PareData(std::string v) : v_(std::move(v)) {}

    bool absent() const { return std::holds_alternative<std::monostate>(v_); }
    // "" when absent, "true"/"false", decimal integers, the shortest text that reads back as the
    // same double, or the text itself.
    std::string text() const;
    eng::Json toJson() const;
    bool fromJson(const eng::Json& j, std::string& err);
    bool operator==(const PareData&) const = default;

private:
    std::variant<std::monostate, bool, long long, double, std::string> v_;
};

struct SendDataPare {
    std::string name;
    PareData data;

    SendDataPare() = default;
    SendDataPare(std::string name, PareData data) : name(std::move(name)), data(std::move(data)) {}

    static void bind(eng::RecordBinder<SendDataPare>& b);
};

}  // namespace game

template <>
struct eng::FieldTraits<game::PareData> {
    static std::string typeName() { return "value"; }
    static bool read(const Json& j, game::PareData& v, LoadContext&, std::string& err) {
        return v.fromJson(j, err);
    }
    static Json write(const game::PareData& v) { return v.toJson(); }
    static void copy(const game::PareData& s, game::PareData& d, const RefRemap&) { d = s; }
};
