#pragma once
// Handle to one request of a web::Client. Copies share the request. Main thread only: the state
// behind a handle changes only inside Client::poll() and through cancel().
//
// A request is pending until it either completes (isDone(): the result is there and the callback,
// if any, has run or is running) or is cancelled (by cancel(), or by the client shutting down
// first). A cancelled request never calls back. Dropping a handle does not cancel its request, so
// fire-and-forget callers may ignore it.
//
// A routine awaits a request by resuming once !isPending(), then reading result() if isDone(); its
// awaiter cancels the request when destroyed first, which is how an abandoned routine releases it.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/web/Result.h"

namespace web {

namespace detail {

class ClientCore;

enum class Phase { Pending, Done, Cancelled };

template <class R>
struct RequestState {
    std::uint64_t id = 0;
    Phase phase = Phase::Pending;
    R result;
    std::function<void(const R&)> onDone;
    std::weak_ptr<ClientCore> core;
};

// Tells the client to drop the transfer; harmless when it already ended.
void cancelTransfer(ClientCore& core, std::uint64_t id);

}  // namespace detail

template <class R>
class RequestHandle {
public:
    RequestHandle() = default;

    bool valid() const { return state_ != nullptr; }
    bool isPending() const { return state_ && state_->phase == detail::Phase::Pending; }
    bool isDone() const { return state_ && state_->phase == detail::Phase::Done; }
    bool isCancelled() const { return state_ && state_->phase == detail::Phase::Cancelled; }

    // The result; only meaningful once isDone().
    const R& result() const {
        assert(isDone());
        static const R none{};
        return state_ ? state_->result : none;
    }

    // Stops the transfer and guarantees the callback will not run. No effect once done.
    void cancel() {
        if (!isPending()) return;
        state_->phase = detail::Phase::Cancelled;
        auto callback = std::move(state_->onDone);  // release captures now, not at some later poll
        state_->onDone = nullptr;
        if (auto core = state_->core.lock()) detail::cancelTransfer(*core, state_->id);
    }

private:
    friend class detail::ClientCore;
    explicit RequestHandle(std::shared_ptr<detail::RequestState<R>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::RequestState<R>> state_;
};

using TextRequest = RequestHandle<TextResult>;
using ImageRequest = RequestHandle<ImageResult>;

}  // namespace web
