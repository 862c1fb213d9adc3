#pragma once
// Settings of the installation rather than of the player: web addresses, time-outs, developer
// switches. The engine starts from the game's defaults (assets/config/defaults.json, a file of the
// same form), then takes what config.json in the data folder, or the file given with --config, and
// --set key=value on the command line say. Values are kept as text.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Config {
public:
    Config() = default;

    // Reads a JSON object of key -> string, number or bool. False (with an error line) when the
    // file exists but is bad; the values read so far stay.
    bool loadFile(const std::filesystem::path& file);
    // The same, but a missing file is no error (the data folder's config.json is optional).
    bool loadFileIfPresent(const std::filesystem::path& file);
    // Reads the text of such a file; `source` names it in error lines.
    bool loadText(std::string_view text, const std::string& source);
    // "key=value"; false when there is no '='.
    bool applyOverride(std::string_view assignment);
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

    bool has(std::string_view key) const { return find(key) != values_.end(); }
    std::string getString(std::string_view key, std::string_view def = {}) const;
    double getNumber(std::string_view key, double def) const;
    bool getBool(std::string_view key, bool def) const;
    const std::map<std::string, std::string>& values() const { return values_; }

    // Keys given with applyOverride, and whether anything has asked for a key (has or get) so
    // far: a typo in a --set is told rather than silently ignored.
    const std::set<std::string>& overridden() const { return overridden_; }
    bool asked(std::string_view key) const { return asked_.find(key) != asked_.end(); }
    // The overridden keys nothing has asked for, in key order.
    std::vector<std::string> unreadOverrides() const;

private:
    std::map<std::string, std::string>::const_iterator find(std::string_view key) const;

    std::map<std::string, std::string> values_;
    std::set<std::string> overridden_;
    mutable std::set<std::string, std::less<>> asked_;  // every key looked up, found or not
};

}  // namespace eng
