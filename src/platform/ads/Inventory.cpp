/*
 * Reads the list of ad networks from JSON and accepts it whole or not at all. loadInventory
 * fetches the text, parseInventory checks the outer shape, and readEntry checks one network at a
 * time against those already accepted. The first fault is logged with its source and gives an
 * empty result, so a caller never receives a partly read list.
 */
#include "platform/ads/Inventory.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

namespace ads {

namespace {

using nlohmann::json;

void fail(std::string_view source, const std::string& reason) {
    eng::Log::error("ads: inventory " + std::string(source) + ": " + reason);
}

// The type test comes first because get<double> throws on a value that is not a number.
bool finiteNumber(const json& j) {
    return j.is_number() && std::isfinite(j.get<double>());
}

// Returns an empty text when the entry is sound, else the fault.
std::string readEntry(const json& j, NetworkEntry& out, const std::vector<NetworkEntry>& earlier) {
    // The fields are checked in a fixed order and the first fault is returned, so an entry with
    // several faults reports one at a time. No field has a default: a missing one is a fault.
    if (!j.is_object()) return "is not an object";
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) return "\"name\" must be a text";
    auto network = adNetworkFromName(name->get<std::string>());
    if (!network) return "unknown network name \"" + name->get<std::string>() + "\"";
    // Each network may have one entry, so the name is compared with the entries read before this
    // one.
    for (auto& e : earlier)
        if (e.network == *network) return "network \"" + name->get<std::string>() + "\" is listed twice";
    // The output is filled as the checks pass, so after a fault it is half written and the caller
    // must drop it.
    out.network = *network;

    auto cpm = j.find("cpm");
    // The test for a missing key has to stay first, since the others dereference the iterator. A
    // price of 0 is accepted.
    if (cpm == j.end() || !finiteNumber(*cpm) || cpm->get<double>() < 0.0)
        return "\"cpm\" must be a number of at least 0";
    out.cpm = cpm->get<double>();

    auto accuracy = j.find("priceAccuracy");
    if (accuracy == j.end() || !accuracy->is_string() || !priceAccuracyFromName(accuracy->get<std::string>()))
        return "\"priceAccuracy\" must be \"Floor\", \"Bid\" or \"Undisclosed\"";
    out.priceAccuracy = *priceAccuracyFromName(accuracy->get<std::string>());

    auto fill = j.find("fillRate");
    // Both ends are allowed: 0 and 1 are valid rates.
    if (fill == j.end() || !finiteNumber(*fill) || fill->get<double>() < 0.0 || fill->get<double>() > 1.0)
        return "\"fillRate\" must be a number from 0 to 1";
    out.fillRate = fill->get<double>();

    auto length = j.find("adLength");
    // Unlike the price, a length of 0 is refused.
    if (length == j.end() || !finiteNumber(*length) || length->get<double>() <= 0.0)
        return "\"adLength\" must be a number of seconds above 0";
    out.adLength = length->get<double>();
    return {};
}

}  // namespace

std::optional<Inventory> parseInventory(std::string_view text, std::string_view source) {
    json root;
    std::string why;
    if (!eng::parseJsonText(text, root, why)) {
        // Cuts the parser's details from a syntax error; other reasons pass through unchanged.
        fail(source, why.starts_with("not valid JSON") ? "not valid JSON" : why);
        return std::nullopt;
    }
    if (!root.is_object()) {
        fail(source, "the top level must be an object with \"networks\"");
        return std::nullopt;
    }
    auto networks = root.find("networks");
    // An empty list is refused too, so a parsed inventory holds at least one network.
    if (networks == root.end() || !networks->is_array() || networks->empty()) {
        fail(source, "\"networks\" must be a non-empty list");
        return std::nullopt;
    }
    Inventory inventory;
    for (size_t i = 0; i < networks->size(); ++i) {
        NetworkEntry entry;
        std::string fault;
        try {
            fault = readEntry((*networks)[i], entry, inventory.networks);
        } catch (const std::exception& e) {  // a library error the checks did not foresee
            fault = eng::jsonErrorText(e);
        }
        if (!fault.empty()) {
            // Counts from 1 for the reader: a fault in networks[0] is logged as "network 1".
            fail(source, "network " + std::to_string(i + 1) + ": " + fault);
            return std::nullopt;
        }
        inventory.networks.push_back(entry);
    }
    return inventory;
}

std::optional<Inventory> loadInventory(const std::filesystem::path& path) {
    std::string text, why;
    // A file that cannot be read is logged here and never reaches the parser.
    if (eng::readTextFile(path, text, why) != eng::FileRead::Ok) {
        fail(path.string(), why == "no such file" ? "cannot open the file" : why);
        return std::nullopt;
    }
    return parseInventory(text, path.string());
}

}  // namespace ads
