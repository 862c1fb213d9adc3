/*
 * Keeps settings as text in one map and converts them when they are read. Files and overrides
 * write to the same map, so whichever comes later wins and the order of loading sets the priority.
 * Every getter and has() go through find(), which notes the key in asked_ even though they are
 * const. unreadOverrides() then compares those notes with the overridden keys.
 */
#include "platform/engine/Config.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

namespace eng {

bool Config::loadFile(const std::filesystem::path& file) {
    std::string text, why;
    if (readTextFile(file, text, why) != FileRead::Ok) {
        Log::error("config: cannot read \"" + file.string() + "\": " + why);
        return false;
    }
    return loadText(text, file.string());
}

bool Config::loadFileIfPresent(const std::filesystem::path& file) {
    std::string text, why;
    switch (readTextFile(file, text, why)) {
        case FileRead::Missing:
            // A missing file counts as success and leaves the values as they were.
            return true;
        case FileRead::Failed:
            Log::error("config: cannot read \"" + file.string() + "\": " + why + "; the defaults stay");
            return false;
        case FileRead::Ok:
            break;
    }
    return loadText(text, file.string());
}

bool Config::loadText(std::string_view text, const std::string& source) {
    nlohmann::json j;
    std::string why;
    if (!parseJsonText(text, j, why)) {
        Log::error("config: \"" + source + "\": " + why + "; the defaults stay");
        return false;
    }
    // Both whole-text checks come before the loop, so a text that fails them changes nothing.
    if (!j.is_object()) {
        Log::error("config: \"" + source + "\" is not a JSON object; the defaults stay");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        // Each entry is judged alone: an array, object or null is logged and skipped, while the
        // others are still taken and the load succeeds. Bools and numbers become text here, in
        // forms getBool and getNumber can read back.
        if (v.is_string())
            values_[it.key()] = v.get<std::string>();
        else if (v.is_boolean())
            values_[it.key()] = v.get<bool>() ? "true" : "false";
        else if (v.is_number())
            values_[it.key()] = v.dump();
        else
            Log::error("config: \"" + source + "\": \"" + it.key() + "\" must be a string, number or bool");
    }
    return true;
}

bool Config::applyOverride(std::string_view assignment) {
    // The first '=' splits, so "a=b=c" gives key "a" and value "b=c". "a=" stores an empty text,
    // and "=b" is refused for having no key.
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    std::string key(assignment.substr(0, eq));
    values_[key] = std::string(assignment.substr(eq + 1));
    overridden_.insert(std::move(key));
    return true;
}

std::map<std::string, std::string>::const_iterator Config::find(std::string_view key) const {
    // Noted before the lookup, so a key with no value still counts as asked for.
    if (asked_.find(key) == asked_.end()) asked_.emplace(key);
    return values_.find(std::string(key));
}

// The answer depends on when this is called: a key that is read only later is still listed.
std::vector<std::string> Config::unreadOverrides() const {
    std::vector<std::string> unread;
    for (const std::string& k : overridden_)
        if (!asked(k)) unread.push_back(k);
    return unread;
}

std::string Config::getString(std::string_view key, std::string_view def) const {
    auto it = find(key);
    return it == values_.end() ? std::string(def) : it->second;
}

double Config::getNumber(std::string_view key, double def) const {
    auto it = find(key);
    if (it == values_.end()) return def;
    double v = 0;
    const std::string& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: "12.5" is taken, but "12ms" stops at the 'm' and gives
    // the default, as does an empty text.
    if (ec != std::errc() || p != s.data() + s.size()) {
        Log::error("config: \"" + std::string(key) + "\" is not a number: \"" + s + "\"");
        return def;
    }
    return v;
}

bool Config::getBool(std::string_view key, bool def) const {
    auto it = find(key);
    if (it == values_.end()) return def;
    // The match is exact and case-sensitive; other text, such as "True", gives the default without
    // an error line.
    if (it->second == "true" || it->second == "1" || it->second == "yes") return true;
    if (it->second == "false" || it->second == "0" || it->second == "no") return false;
    return def;
}

}  // namespace eng
