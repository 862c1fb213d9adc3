#pragma once
// The engine's part of the web layer: one client for the run, whose finished requests are handed
// over at the start of every frame, on the main thread. A routine waits for a request with
//   co_await eng::WaitUntil{[&request] { return !request.isPending(); }};  // capture by reference
//
// Installation settings (eng::Config), read when the system is first used; defaults are those
// of web::Options:
//   "web.connectTimeout"  seconds to complete a connection; 0: libcurl's own
//   "web.totalTimeout"    seconds for a whole transfer; 0: none
//   "web.lowSpeedLimit"   bytes per second below which a transfer counts as stalled
//   "web.lowSpeedTime"    seconds a transfer may stay stalled before it is aborted
//   "web.maxRedirects"    redirects followed
//   "web.maxBodyBytes"    largest body kept
//   "web.maxImageSize"    largest image width and height, in pixels
//   "web.caFile"          PEM file of trusted certificates; empty: the system's store
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/web/Client.h"

namespace web {

class WebSystem : public eng::Subsystem {
public:
    WebSystem();  // configured from the live engine
    ~WebSystem() override;

    Client& client() { return *client_; }

    void beginFrame(eng::Engine& engine) override;
    // Aborts every transfer, so that a hanging server never holds up the end of the run.
    void shutdown(eng::Engine& engine) override;

    static WebSystem& get() { return eng::engine().system<WebSystem>(); }
    static Options optionsFor(const eng::Config& config);

private:
    std::unique_ptr<Client> client_;
};

}  // namespace web
