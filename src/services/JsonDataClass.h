#pragma once
// The promo feed as it arrives from the maker's web server:
//   {"timer": 0, "startMode": 1, "tempEvent": 0,
//    "array": [{"URL": "...", "ICO_URL": "...", "NAME": "..."}, ...]}
// Keys are matched exactly; unknown keys are ignored; an absent key leaves its field as it was.
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace game {

// One promoted item.
struct AdsBlock {
    std::string URL;      // the item's link
    std::string ICO_URL;  // address of its icon image
    std::string NAME;     // its name

    static void bind(eng::RecordBinder<AdsBlock>& b) {
        b.field("URL", &AdsBlock::URL);
        b.field("ICO_URL", &AdsBlock::ICO_URL);
        b.field("NAME", &AdsBlock::NAME);
    }
};

struct JsonDataClass {
    int timer = 0;
    int startMode = 1;
    int tempEvent = 0;
    std::vector<AdsBlock> array;  // in feed order

    static void bind(eng::RecordBinder<JsonDataClass>& b) {
        b.field("timer", &JsonDataClass::timer);
        b.field("startMode", &JsonDataClass::startMode);
        b.field("tempEvent", &JsonDataClass::tempEvent);
        b.field("array", &JsonDataClass::array);
    }
};

}  // namespace game
