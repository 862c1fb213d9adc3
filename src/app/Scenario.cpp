/*
 * Runs a scenario script, one JSON object per line, against the engine and stops at the first line
 * that fails. runFile cuts the file into lines, and runLine finds the step whose name is a key of
 * the object and hands it the whole object, so the other keys act as its parameters. The expect
 * and waitFor steps pass their nested object to holds, which picks a check in the same way and
 * gets back the found value as text for the failure message. The lines share one engine, so what
 * one line changes is there for the next.
 */
#include "app/Scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "app/Selector.h"
#include "platform/engine/Event.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace app {

namespace {
// Object arguments in scripts name objects by path: {"ref": "Canvas/Panel"}.
class PathContext : public eng::LoadContext {
public:
    explicit PathContext(eng::Engine& e) : engine_(e) {}
    // Fills err through selectObject, so a bad reference inside an argument reads like a bad path
    // in a step.
    eng::Object* resolve(const std::string& ref, std::string& err) override {
        return selectObject(engine_, ref, err);
    }

private:
    eng::Engine& engine_;
};

// A script may run at most a day of game time in one step: a typo such as 1e308 must end.
constexpr double kMaxSeconds = 86400;
// A day at 60 frames a second: 86400 * 60 = 5184000. It fits an int, which the frames step relies
// on when it narrows the count.
constexpr std::int64_t kMaxFrames = 86400 * 60;
// A longer line is not a script (--script /dev/zero would otherwise read until memory runs out).
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Leaves out untouched when it refuses a value. Zero is accepted; negative numbers, infinity and
// anything above kMaxSeconds are not.
bool secondsIn(const eng::Json& j, double& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < 0 || v > kMaxSeconds) return false;
    out = v;
    return true;
}

// Takes a value of any kind without throwing: a string gives its text and anything else its JSON
// form, so 3 becomes "3" and true becomes "true".
std::string str(const eng::Json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// Finds the first component on the object that is of the named type or derives from it. The result
// is the type that was asked for, not the component's own, so callers look up fields and methods
// as that type declares them. On null, failure says whether the type or the component was absent.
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

// Steps and checks live in separate tables, so "setting" can be both. Matching goes by any key
// present in the object, so a new step or check must not take a name that others use as a
// parameter, such as "type", "value", "is" or "arg".
ScenarioRunner::ScenarioRunner(eng::Engine& engine) : engine_(engine) {
    auto& e = engine_;
    addStep("load", [&e](const eng::Json& s, std::string& f) {
        // The comma form used throughout assigns the message and then returns false.
        if (!e.loadSceneNow(str(s["load"]))) return f = "the scene did not load", false;
        return true;
    });
    addStep("frames", [&e](const eng::Json& s, std::string& f) {
        const eng::Json& n = s["frames"];
        // The kind is tested first because get would throw on a string, and the range is tested in
        // 64 bits, before the count is narrowed to int.
        if (!n.is_number_integer() || n.get<std::int64_t>() < 0 || n.get<std::int64_t>() > kMaxFrames)
            return f = "frames needs a count from 0 to " + std::to_string(kMaxFrames), false;
        e.steps(n.get<int>());
        return true;
    });
    addStep("seconds", [&e](const eng::Json& s, std::string& f) {
        double seconds = 0;
        if (!secondsIn(s["seconds"], seconds))
            return f = "seconds needs a number from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)),
                   false;
        e.runSeconds(seconds);
        return true;
    });
    addStep("hold", [&e](const eng::Json& s, std::string&) {
        // Changes the input and runs no frame. A script needs a frames or seconds step between
        // hold and release for play to go on with the button down.
        e.input().setButton(str(s["hold"]), true);
        return true;
    });
    addStep("release", [&e](const eng::Json& s, std::string&) {
        e.input().setButton(str(s["release"]), false);
        return true;
    });
    addStep("axis", [&e](const eng::Json& s, std::string& f) {
        // The step is a const object, where operator[] on a missing key is undefined, so contains
        // has to come first.
        if (!s.contains("value") || !s["value"].is_number()) return f = "axis needs a \"value\"", false;
        e.input().setAxis(str(s["axis"]), s["value"].get<float>());
        return true;
    });
    addStep("key", [&e](const eng::Json& s, std::string& f) {
        eng::Key k = eng::keyFromName(str(s["key"]));
        if (k == eng::Key::Unknown) return f = "unknown key " + str(s["key"]), false;
        // Down in the next frame, up in the one after.
        e.input().pressKey(k);
        // This step plays one frame itself, with the key down; the release waits for whichever
        // later step runs the next frame.
        e.step();
        e.input().releaseKey(k);
        return true;
    });
    addStep("timeScale", [](const eng::Json& s, std::string& f) {
        // Past the float range reads as infinity, which the clamp turns into the largest scale.
        if (!s["timeScale"].is_number() || std::isnan(s["timeScale"].get<double>()))
            return f = "timeScale needs a number", false;
        eng::Time::setTimeScale(s["timeScale"].get<float>());
        return true;
    });
    // Resolves in order the object, the component, the method and the argument, and nothing is
    // called if one of them fails. Without "arg" the method gets a default-constructed Value.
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
        // The reader works on the address that t->self makes from the component, so t and comp
        // must come from the same typeOn call.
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
        // A whole-number "int" wins over "float" when both are given. An "int" of another kind,
        // such as 2.5, is passed over and "float" is tried.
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
        // Tests the condition once, as things stand now, without running a frame.
        if (holds(s["expect"], actual)) return true;
        f = "expected " + s["expect"].dump() + ", found " + actual;
        return false;
    });
    addStep("waitFor", [this, &e](const eng::Json& s, std::string& f) {
        double timeout = 10.0;
        if (s.contains("timeout") && !secondsIn(s["timeout"], timeout))
            return f = "timeout needs a number from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)),
                   false;
        // The deadline is in unscaled time, so a timeScale step does not stretch or shorten the
        // wait.
        const double end = e.time().unscaledTime + timeout;
        std::string actual;
        // The condition is tested before the clock. One that already holds costs no frame, one
        // that comes true in the last frame still passes, and a timeout of 0 makes a single test.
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
        // "missing" is looked at first and compares presence alone: with true the check holds when
        // the key is absent, with false when it is present.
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
        // Any level other than "error" counts as info.
        const eng::LogLevel lv = level == "error" ? eng::LogLevel::Error : eng::LogLevel::Info;
        int n = 0;
        for (auto& l : log_.lines())
            if (l.level == lv && l.text == text) ++n;
        actual = std::to_string(n) + " such line(s)";
        // Without "count", want stays -1 and one matching line is enough. A count asks for exactly
        // that many, so "count": 0 holds when no line has this text.
        return want < 0 ? n > 0 : n == want;
    });
    addCheck("active", [&e](const eng::Json& c, std::string& actual) {
        std::string why;
        eng::GameObject* o = selectObject(e, str(c["active"]), why);
        const bool want = c.value("is", true);
        // An absent object fails even with "is": false; the exists check is the one that accepts
        // absence.
        if (!o) return actual = "no such object", false;
        actual = o->activeInHierarchy() ? "active" : "inactive";
        return o->activeInHierarchy() == want;
    });
    addCheck("exists", [&e](const eng::Json& c, std::string& actual) {
        std::string why;
        const bool there = selectObject(e, str(c["exists"]), why) != nullptr;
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
        // The reason goes into actual, so the message of expect shows why the object was not
        // found.
        if (!o) return false;
        eng::Component* comp = nullptr;
        const eng::TypeInfo* t = typeOn(*o, str(c.value("type", eng::Json(""))), comp, actual);
        if (!t) return false;
        const eng::FieldInfo* fi = t->field(str(c.value("name", eng::Json(""))));
        if (!fi) return actual = "no such field", false;
        eng::Json v = fi->write(t->self(comp));
        actual = v.dump();
        // Numbers are compared with a tolerance because a float field widened to double is not the
        // decimal in the script: 0.1f becomes about 0.1000000015. Other kinds must be equal as
        // JSON.
        if (v.is_number() && c["is"].is_number())
            return std::abs(v.get<double>() - c["is"].get<double>()) < 1e-4;
        return v == c["is"];
    });
    addStandardSteps(*this);
}

eng::GameObject* ScenarioRunner::object(const std::string& path, std::string& failure) {
    return selectObject(engine_, path, failure);
}

// Runs the first check in the table whose name is a key of the condition. Other check names in the
// same object are not tested, so two conditions need two expect lines.
bool ScenarioRunner::holds(const eng::Json& cond, std::string& actual) {
    if (!cond.is_object()) return actual = "a condition must be an object", false;
    for (auto& [key, check] : checks_)
        if (cond.contains(key)) return check(cond, actual);
    actual = "an unknown kind of check";
    return false;
}

bool ScenarioRunner::runLine(const std::string& line, std::string& failure) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value.
    eng::Json s = eng::Json::parse(line, nullptr, false);
    if (s.is_discarded() || !s.is_object()) return failure = "not a JSON object", false;
    // A step or check given a value of the wrong kind makes the library throw; that is a bad step.
    try {
        // One step runs per line: the first in the table whose name is a key.
        for (auto& [key, step] : steps_)
            if (s.contains(key)) return step(s, failure);
    } catch (const std::exception& e) {
        return failure = "a bad step: " + eng::jsonErrorText(e), false;
    }
    failure = "an unknown step";
    return false;
}

// Returns 0 when the script ran to its end, 1 when a step failed and 2 when the file could not be
// read as a script. Lines run as they are read, so the steps before a failure have already taken
// effect.
int ScenarioRunner::runFile(const std::string& path) {
    // Not std::ifstream: a folder "opens" and reads as an empty script, and getline has no limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The error is saved before close, which may change errno. If fstat failed, st is still
        // zeroed, so the folder test is false and errno is used.
        const int err = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (fd >= 0) ::close(fd);
        std::cerr << "scenario: cannot read \"" << path
                  << "\": " << (err == EISDIR ? "it is a folder, not a file" : std::strerror(err)) << "\n";
        return 2;
    }
    std::string pending, line;
    int number = 0;
    bool atEnd = false;
    char buf[16384];
    int code = 0;
    // Each pass either reads one more chunk into pending or takes one line out of it. Setting code
    // ends the loop.
    while (code == 0) {
        const std::size_t eol = pending.find('\n');
        if (eol == std::string::npos && !atEnd) {
            // Tested before reading on, so pending holds at most 65536 + 16384 = 81920 bytes.
            if (pending.size() > kMaxLineBytes) {
                std::cerr << path << ":" << number + 1 << ": the line is longer than " << kMaxLineBytes
                          << " bytes; this is not a scenario script\n";
                code = 2;
                break;
            }
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any data came; try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                std::cerr << "scenario: cannot read \"" << path << "\": " << std::strerror(errno) << "\n";
                code = 2;
                break;
            }
            if (n == 0)
                atEnd = true;
            else
                pending.append(buf, static_cast<std::size_t>(n));
            // Go round again after a read. At the end of the file this lets a last line without a
            // newline be taken as a line too.
            continue;
        }
        if (eol == std::string::npos && pending.empty()) break;  // the end of the file
        const std::size_t take = eol == std::string::npos ? pending.size() : eol;
        // The test before reading misses a long line whose newline came with the last chunk: 60000
        // bytes pending and a newline at 70000 is over the limit here.
        if (take > kMaxLineBytes) {
            std::cerr << path << ":" << number + 1 << ": the line is longer than " << kMaxLineBytes
                      << " bytes; this is not a scenario script\n";
            code = 2;
            break;
        }
        line.assign(pending, 0, take);
        // Drops the newline with the line; the last line may have none to drop.
        pending.erase(0, eol == std::string::npos ? take : take + 1);
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        // Skipping the carriage return makes an empty line from a CRLF file count as blank.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line.compare(first, 2, "//") == 0) continue;
        std::string failure;
        if (!runLine(line, failure)) {
            std::cerr << path << ":" << number << ": step failed: " << line.substr(first) << "\n  " << failure
                      << "\n";
            code = 1;
        }
    }
    ::close(fd);
    return code;
}

}  // namespace app
