/*
 * Builds one web client from the engine's settings and drives it from the engine's frame loop:
 * beginFrame polls it, which is when finished requests change state and call back, and shutdown
 * ends its transfers. A numeric setting out of range is logged and replaced by its default.
 */
#include "platform/web/WebSystem.h"

#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace web {

namespace {
// A setting in [0, max]; anything else keeps the default with an error line.
double bounded(const eng::Config& config, const char* key, double def, double max) {
    double v = config.getNumber(key, def);
    // Zero passes, since several options use it to switch a limit off.
    if (std::isfinite(v) && v >= 0 && v <= max) return v;
    eng::Log::error(std::string("web: \"") + key + "\" must be a number from 0 to " + std::to_string(max) +
                    "; using the default");
    return def;
}

std::chrono::milliseconds millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
}
}  // namespace

Options WebSystem::optionsFor(const eng::Config& config) {
    Options o;
    constexpr double kDay = 86400.0;
    o.connectTimeout = millis(bounded(config, "web.connectTimeout", o.connectTimeout.count() / 1000.0, kDay));
    o.totalTimeout = millis(bounded(config, "web.totalTimeout", o.totalTimeout.count() / 1000.0, kDay));
    o.lowSpeedLimit =
        static_cast<long>(bounded(config, "web.lowSpeedLimit", static_cast<double>(o.lowSpeedLimit), 1e9));
    // Whole seconds only: 15.9 becomes 15.
    o.lowSpeedTime = std::chrono::seconds(static_cast<long long>(
        bounded(config, "web.lowSpeedTime", static_cast<double>(o.lowSpeedTime.count()), kDay)));
    o.maxRedirects = static_cast<int>(bounded(config, "web.maxRedirects", o.maxRedirects, 50));
    o.maxBodyBytes = static_cast<std::size_t>(
        bounded(config, "web.maxBodyBytes", static_cast<double>(o.maxBodyBytes), 1024.0 * 1024 * 1024));
    // One setting caps both sides; its default comes from the width.
    const int image = static_cast<int>(bounded(config, "web.maxImageSize", o.maxImageWidth, 16384));
    o.maxImageWidth = o.maxImageHeight = image;
    o.caFile = config.getString("web.caFile", o.caFile);
    return o;
}

WebSystem::WebSystem() : client_(std::make_unique<Client>(optionsFor(eng::engine().config()))) {}

WebSystem::~WebSystem() = default;

void WebSystem::beginFrame(eng::Engine&) {
    client_->poll();
}

// The client object stays until destruction, so client() still refers to a live object afterwards.
void WebSystem::shutdown(eng::Engine&) {
    client_->shutdown();
}

}  // namespace web
