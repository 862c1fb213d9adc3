#pragma once
// Reading the game's own files (scenes, prefabs, descriptions, installation settings) so that no
// file, folder or name the player or a damaged install puts in the way can throw, hang or fill the
// memory: every failure becomes a short reason for the caller's one error line.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

enum class FileRead {
    Ok,
    Missing,  // nothing at that path (or a parent folder is missing): many callers take defaults
    Failed,   // something is there but cannot be used; `error` says why
};

// Largest description file read whole; the shipped ones are far below it.
inline constexpr std::size_t kMaxTextFileBytes = 16u << 20;
// Deepest nesting of arrays and objects accepted in a JSON file of the game's own.
inline constexpr int kMaxJsonDepth = 64;

// Reads a whole regular file of at most `maxBytes`. Never throws. `error` is a reason such as
// "is a folder, not a file", "its name is too long", "is larger than 16777216 bytes" or the
// system's text, without the path (callers name the file their own way).
FileRead readTextFile(const std::filesystem::path& path, std::string& text, std::string& error,
                      std::size_t maxBytes = kMaxTextFileBytes);

// True when a regular file is at `path`; never throws (an over-long name is simply no file).
bool isRegularFile(const std::filesystem::path& path);
// True when a folder is at `path`; never throws.
bool isFolder(const std::filesystem::path& path);

// Parses JSON text. Never throws: a malformed text, a number out of range (1e400), nesting deeper
// than `maxDepth` or running out of memory is false with `error` set, such as
// "not valid JSON: syntax error while parsing value - invalid literal; last read: 'x' at line 1,
// column 2" (the library's bracketed tag dropped).
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kMaxJsonDepth);

// The library's exception text without its "[json.exception.type_error.302] " tag.
std::string jsonErrorText(const std::exception& e);

}  // namespace eng
