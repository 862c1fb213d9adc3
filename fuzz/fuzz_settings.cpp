// The settings store over any file: the start never crashes, a file it cannot read is set aside,
// and whatever it then saves reads back at the next start with the same values and no complaint.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    const auto dir = fuzz::scratch() / "settings";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / eng::Settings::fileName;
    fuzz::writeFile(file, fuzz::asText(data, size));

    eng::Settings first(file);
    first.setInt("fuzz.marker", 7);  // every run writes, so that the save path is always taken
    if (!first.save()) fuzz::broken("a save into a healthy folder failed");

    eng::LogCapture log;
    eng::Settings second(file);
    for (const auto& line : log.lines())
        if (line.level == eng::LogLevel::Error) fuzz::broken("the game refused its own save: " + line.text);
    if (second.size() != first.size() || second.getInt("fuzz.marker") != 7)
        fuzz::broken("a value did not survive the save");
    for (const char* key : {"Cash", "UnlockedLevel", "Sensitivity", "consentAgree"}) {
        if (second.getInt(key, -99) != first.getInt(key, -99)) fuzz::broken(std::string("int changed: ") + key);
        if (second.getString(key, "?") != first.getString(key, "?"))
            fuzz::broken(std::string("string changed: ") + key);
    }
    return 0;
}
