#pragma once
// Strict readers for the animation description files. A reader that meets a fault throws
// CheckError internally; the public loaders catch it and turn it into one error line, so no
// exception ever leaves this library.
#include <nlohmann/json.hpp>

#include "platform/anim/LoadResult.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace anim::detail {

using Json = nlohmann::json;

struct CheckError {
    std::string where;  // "states[2].length"; empty for a fault of the whole file
    std::string what;
};

[[noreturn]] void fail(std::string where, std::string what);

std::string member(const std::string& where, std::string_view key);
std::string element(const std::string& where, size_t index);
// "file: where: what" (or "file: what").
std::string formatError(std::string_view source, const CheckError& e);

// `j` must be an object whose keys are all among `keys`; a typo in a key is a fault, not a default.
void requireObject(const Json& j, const std::string& where, std::initializer_list<std::string_view> keys);
const Json* find(const Json& obj, std::string_view key);

std::string requireName(const Json& obj, std::string_view key, const std::string& where);
std::optional<std::string> optionalName(const Json& obj, std::string_view key, const std::string& where);
// A finite number that fits a float.
float requireNumber(const Json& obj, std::string_view key, const std::string& where);
std::optional<float> optionalNumber(const Json& obj, std::string_view key, const std::string& where);
std::optional<int> optionalInteger(const Json& obj, std::string_view key, const std::string& where);
bool optionalBool(const Json& obj, std::string_view key, const std::string& where, bool fallback);
// An array member; absent reads as an empty array when `required` is false.
const Json& arrayMember(const Json& obj, std::string_view key, const std::string& where, bool required);

// Parses text, throwing CheckError with the parser's position on malformed JSON.
Json parseText(std::string_view text);
// Reads a whole file; false with `error` set ("path: cannot open file") when it cannot.
bool readFile(const std::string& path, std::string& text, std::string& error);

// The text and file loaders every description kind shares; T::fromJson does the kind's own checks.
template <class T>
LoadResult<T> parseDescription(std::string_view text, std::string_view source) {
    LoadResult<T> r;
    try {
        Json doc = parseText(text);
        return T::fromJson(doc, source);
    } catch (const CheckError& e) {
        r.error = formatError(source, e);
    } catch (const std::exception& e) {
        // What the checks did not foresee (a library's type or range error) is still one error line.
        r.error = std::string(source) + ": " + eng::jsonErrorText(e);
    }
    return r;
}

template <class T>
LoadResult<T> loadDescription(const std::string& path) {
    std::string text;
    LoadResult<T> r;
    if (readFile(path, text, r.error)) r = parseDescription<T>(text, path);
    if (!r) eng::Log::error(r.error);
    return r;
}

// Checks the "type" member that tells a controller file from a clip set file.
void requireType(const Json& j, std::string_view expected);

}  // namespace anim::detail
