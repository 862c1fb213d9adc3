#pragma once
// The engine's web layer: GET of text and of images over http and https.
//
// Transfers run on one worker thread owned by the client (libcurl's multi interface); images are
// decoded there too. Finished results wait in a queue until the engine calls poll() between
// frames, and every callback runs inside poll(), on the thread that calls it. Nothing that the
// game sees is touched by the worker, so game code needs no locks.
//
//   web::Client client;
//   client.getText("https://example.org/feed.json", [](const web::TextResult& r) { ... });
//   ... each frame: client.poll();
//
// The client, its handles and its callbacks belong to one thread (the main thread). Do not
// destroy the client from inside one of its own callbacks.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/web/Options.h"
#include "platform/web/RequestHandle.h"
#include "platform/web/Result.h"

namespace web {

// True for an address the client may be given: "http://" or "https://" (any case) and something
// after it. Addresses from settings or from the network are checked with this first.
bool isWebAddress(std::string_view url);

class Client {
public:
    explicit Client(Options options = {});
    ~Client();  // shutdown()
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts a GET whose body is handed back as text. onDone may be empty: the handle alone then
    // tells when the result is there.
    TextRequest getText(std::string url, std::function<void(const TextResult&)> onDone = {});
    // Starts a GET whose body must be a PNG or JPEG; it is decoded to RGBA8 before it is handed back.
    ImageRequest getImage(std::string url, std::function<void(const ImageResult&)> onDone = {});
    // The same, scaled down after decoding (on the worker, keeping the shape) to fit
    // fitWidth x fitHeight, so that a large image never stays in memory at full size.
    ImageRequest getImage(std::string url, int fitWidth, int fitHeight,
                          std::function<void(const ImageResult&)> onDone = {});

    // Hands over the results finished so far: marks their handles done and runs their callbacks,
    // in the order the transfers finished. Returns how many were handed over.
    int poll();

    // Blocks until at least one result is waiting for poll(), or the time-out passes. For headless
    // drivers and tests that have nothing else to do; a frame loop just calls poll().
    bool waitForResults(std::chrono::milliseconds timeout);

    // Requests started and neither handed over nor cancelled.
    std::size_t pendingCount() const;

    // Aborts every transfer and joins the worker at once, hanging transfers included. Pending
    // requests become cancelled and never call back; later requests are cancelled from the start.
    void shutdown();

    const Options& options() const;

private:
    std::shared_ptr<detail::ClientCore> core_;
};

}  // namespace web
