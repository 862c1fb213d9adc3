#include "app/Scenario.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace app {

namespace {
// Object arguments in scripts name objects by path: {"ref": "Canvas/Panel"}.
class PathContext : public eng::LoadContext {
public:
    explicit PathContext(eng::Engine& e) : engine_(e) {}
    eng::Object* resolve(const std::string& ref, std::string& err) override {
        eng::GameObject* o = engine_.findByPath(ref);
        if (!o) err = "no object at \"" + ref + "\"";
        return o;
    }

private:
    eng::Engine& engine_;
};

std::string str(const eng::Json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

const eng::TypeInfo* typeOn(eng::GameObject& o, const std::string& typeName, eng::Component*& comp,
                            std::string& failure) {
    const eng::TypeInfo* t = eng::TypeRegistry::instance().find(typeName);
    if (!t) {
        failure = "unknown component type '" + typeName + "'";
        return nullptr;
    }
    comp = eng::firstComponentOf(&o, [t](eng::Component* c) { return c->typeInfo().isA(*t); });
    if (comp) return t;
    failure = "\"" + o.name() + "\" has no " + typeName;
    return nullptr;
}
}  // namespace

ScenarioRunner::ScenarioRunner(eng::Engine& engine) : engine_(engine) {
    auto& e = engine_;
    addStep("load", [&e](const eng::Json& s, std::string& f) {
        if (!e.loadSceneNow(str(s["load"]))) return f = "the scene did not load", false;
        return true;
    });
    addStep("frames", [&e](const eng::Json& s, std::string& f) {
        if (!s["frames"].is_number_integer() || s["frames"].get<int>() < 0)
            return f = "frames needs a count", false;
        e.steps(s["frames"].get<int>());
        return true;
    });
    addStep("seconds", [&e](const eng::Json& s, std::string& f) {
        if (!s["seconds"].is_number()) return f = "seconds needs a number", false;
        e.runSeconds(s["seconds"].get<double>());
        return true;
    });
    addStep("hold", [&e](const eng::Json& s, std::string&) {
        e.input().setButton(str(s["hold"]), true);
        return true;
    });
    addStep("release", [&e](const eng::Json& s, std::string&) {
        e.input().setButton(str(s["release"]), false);
        return true;
    });
    addStep("axis", [&e](const eng::Json& s, std::string& f) {
        if (!s.contains("value") || !s["value"].is_number()) return f = "axis needs a \"value\"", false;
        e.input().setAxis(str(s["axis"]), s["value"].get<float>());
        return true;
    });
    addStep("key", [&e](const eng::Json& s, std::string& f) {
        eng::Key k = eng::keyFromName(str(s["key"]));
        if (k == eng::Key::Unknown) return f = "unknown key " + str(s["key"]), false;
        // Down in the next frame, up in the one after.
        e.input().pressKey(k);
        e.step();
        e.input().releaseKey(k);
        return true;
    });
    addStep("timeScale", [](const eng::Json& s, std::string& f) {
        if (!s["timeScale"].is_number()) return f = "timeScale needs a number", false;
        eng::Time::setTimeScale(s["timeScale"].get<float>());
        return true;
    });
    addStep("call", [this](const eng::Json& s, std::string& f) {
        eng::GameObject* o = object(str(s["call"]), f);
        if (!o) return false;
        if (!s.contains("type") || !s.contains("method"))
            return f = "call needs \"type\" and \"method\"", false;
        eng::Component* comp = nullptr;
        const eng::TypeInfo* t = typeOn(*o, str(s["type"]), comp, f);
        if (!t) return false;
        const eng::MethodInfo* m = t->method(str(s["method"]));
        if (!m) return f = t->name + " has no operation '" + str(s["method"]) + "'", false;
        eng::Value arg;
        PathContext ctx(engine_);
        if (s.contains("arg") && !eng::valueFromJson(s["arg"], arg, ctx, f)) return false;
        return m->call(comp, arg, f);
    });
    addStep("set", [this](const eng::Json& s, std::string& f) {
        // {"set": "Path", "type": "T", "field": "name", "value": json}
        eng::GameObject* o = object(str(s["set"]), f);
        if (!o) return false;
        eng::Component* comp = nullptr;
        const eng::TypeInfo* t = typeOn(*o, str(s.value("type", eng::Json(""))), comp, f);
        if (!t) return false;
        const eng::FieldInfo* fi = t->field(str(s.value("field", eng::Json(""))));
        if (!fi) return f = t->name + " has no field " + str(s.value("field", eng::Json(""))), false;
        PathContext ctx(engine_);
        return fi->read(t->self(comp), s["value"], ctx, f);
    });
    addStep("setActive", [this](const eng::Json& s, std::string& f) {
        eng::GameObject* o = object(str(s["setActive"]), f);
        if (!o) return false;
        if (!s.contains("is") || !s["is"].is_boolean())
            return f = "setActive needs \"is\": true or false", false;
        o->setActive(s["is"].get<bool>());
        return true;
    });
    addStep("setting", [&e](const eng::Json& s, std::string& f) {
        // {"setting": "Cash", "int": 500} stores a value before play.
        const std::string key = str(s["setting"]);
        if (s.contains("int") && s["int"].is_number_integer())
            e.settings().setInt(key, s["int"].get<int>());
        else if (s.contains("float") && s["float"].is_number())
            e.settings().setFloat(key, s["float"].get<float>());
        else
            return f = "setting needs \"int\" or \"float\"", false;
        return true;
    });
    addStep("expect", [this](const eng::Json& s, std::string& f) {
        std::string actual;
        if (holds(s["expect"], actual)) return true;
        f = "expected " + s["expect"].dump() + ", found " + actual;
        return false;
    });
    addStep("waitFor", [this, &e](const eng::Json& s, std::string& f) {
        const double timeout = s.value("timeout", 10.0);
        const double end = e.time().unscaledTime + timeout;
        std::string actual;
        while (!holds(s["waitFor"], actual)) {
            if (e.time().unscaledTime >= end) {
                f = "waited " + std::to_string(timeout) + " s for " + s["waitFor"].dump() + ", last found " +
                    actual;
                return false;
            }
            e.step();
        }
        return true;
    });

    addCheck("setting", [&e](const eng::Json& c, std::string& actual) {
        const std::string key = str(c["setting"]);
        auto& st = e.settings();
        if (c.contains("missing")) {
            actual = st.has(key) ? "the key is present" : "missing";
            return st.has(key) != c["missing"].get<bool>();
        }
        if (c.contains("float")) {
            float v = st.getFloat(key);
            actual = std::to_string(v);
            return std::abs(v - c["float"].get<float>()) < 1e-4f;
        }
        int v = st.getInt(key);
        actual = std::to_string(v);
        return c.contains("int") && v == c["int"].get<int>();
    });
    addCheck("log", [this](const eng::Json& c, std::string& actual) {
        const std::string text = str(c["log"]);
        const std::string level = c.value("level", std::string("info"));
        const int want = c.value("count", -1);
        const eng::LogLevel lv = level == "error" ? eng::LogLevel::Error : eng::LogLevel::Info;
        int n = 0;
        for (auto& l : log_.lines())
            if (l.level == lv && l.text == text) ++n;
        actual = std::to_string(n) + " such line(s)";
        return want < 0 ? n > 0 : n == want;
    });
    addCheck("active", [&e](const eng::Json& c, std::string& actual) {
        eng::GameObject* o = e.findByPath(str(c["active"]));
        const bool want = c.value("is", true);
        if (!o) return actual = "no such object", false;
        actual = o->activeInHierarchy() ? "active" : "inactive";
        return o->activeInHierarchy() == want;
    });
    addCheck("exists", [&e](const eng::Json& c, std::string& actual) {
        const bool there = e.findByPath(str(c["exists"])) != nullptr;
        actual = there ? "present" : "absent";
        return there == c.value("is", true);
    });
    addCheck("scene", [&e](const eng::Json& c, std::string& actual) {
        actual = "\"" + e.activeScene().name + "\"";
        return e.activeScene().name == str(c["scene"]);
    });
    addCheck("timeScale", [](const eng::Json& c, std::string& actual) {
        actual = std::to_string(eng::Time::timeScale());
        return std::abs(eng::Time::timeScale() - c["timeScale"].get<float>()) < 1e-6f;
    });
    addCheck("field", [this](const eng::Json& c, std::string& actual) {
        // {"field": "Path", "type": "T", "name": "killedanimals", "is": 3}
        eng::GameObject* o = object(str(c["field"]), actual);
        if (!o) return false;
        eng::Component* comp = nullptr;
        const eng::TypeInfo* t = typeOn(*o, str(c.value("type", eng::Json(""))), comp, actual);
        if (!t) return false;
        const eng::FieldInfo* fi = t->field(str(c.value("name", eng::Json(""))));
        if (!fi) return actual = "no such field", false;
        eng::Json v = fi->write(t->self(comp));
        actual = v.dump();
        if (v.is_number() && c["is"].is_number())
            return std::abs(v.get<double>() - c["is"].get<double>()) < 1e-4;
        return v == c["is"];
    });
    addStandardSteps(*this);
}

eng::GameObject* ScenarioRunner::object(const std::string& path, std::string& failure) {
    eng::GameObject* o = engine_.findByPath(path);
    if (!o) failure = "no object at \"" + path + "\"";
    return o;
}

bool ScenarioRunner::holds(const eng::Json& cond, std::string& actual) {
    if (!cond.is_object()) return actual = "a condition must be an object", false;
    for (auto& [key, check] : checks_)
        if (cond.contains(key)) return check(cond, actual);
    actual = "an unknown kind of check";
    return false;
}

bool ScenarioRunner::runLine(const std::string& line, std::string& failure) {
    eng::Json s = eng::Json::parse(line, nullptr, false);
    if (s.is_discarded() || !s.is_object()) return failure = "not a JSON object", false;
    for (auto& [key, step] : steps_)
        if (s.contains(key)) return step(s, failure);
    failure = "an unknown step";
    return false;
}

int ScenarioRunner::runFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "scenario: cannot read \"" << path << "\"\n";
        return 2;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line.compare(first, 2, "//") == 0) continue;
        std::string failure;
        if (!runLine(line, failure)) {
            std::cerr << path << ":" << number << ": step failed: " << line.substr(first) << "\n  " << failure
                      << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
