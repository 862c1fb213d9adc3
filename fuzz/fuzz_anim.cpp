// Animator controllers, clip sets and pose files: each reader takes every input.
#include "FuzzSupport.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipSet.h"
#include "platform/anim/PoseSet.h"

// Hands the same bytes to three parsers, whatever format they resemble, and aborts through
// fuzz::broken when one refuses them without giving a reason. What a successful parse contains is
// not checked.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    const std::string_view text = fuzz::asText(data, size);
    auto controller = anim::AnimatorController::parse(text, "fuzz.controller.json");
    auto clips = anim::ClipSet::parse(text, "fuzz.clips.json");
    auto poses = anim::PoseSet::parse(text, "poses.json");
    // Refusal itself is fine, as most inputs are malformed; only silence counts.
    if (!controller && controller.error.empty()) fuzz::broken("a refused controller without an error line");
    if (!clips && clips.error.empty()) fuzz::broken("a refused clip set without an error line");
    if (!poses && poses.error.empty()) fuzz::broken("a refused pose file without an error line");
    return 0;
}
