#pragma once
// Drives a client the way the frame loop does (poll, then wait a little) until a request is done.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/web/Client.h"

namespace webtest {

template <class R>
R awaitResult(web::Client& client, const web::RequestHandle<R>& request,
              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        client.waitForResults(std::chrono::milliseconds(20));
        client.poll();
    }
    EXPECT_TRUE(request.isDone()) << "request did not finish in time";
    return request.isDone() ? request.result() : R{};
}

inline web::TextResult fetchText(web::Client& client, const std::string& url) {
    return awaitResult(client, client.getText(url));
}

inline web::ImageResult fetchImage(web::Client& client, const std::string& url) {
    return awaitResult(client, client.getImage(url));
}

// Polls for `span`, for checks that something does not happen.
inline void pollFor(web::Client& client, std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        client.waitForResults(std::chrono::milliseconds(20));
        client.poll();
    }
}

}  // namespace webtest

namespace web {
inline void PrintTo(ResultKind kind, std::ostream* os) {
    *os << toString(kind);
}
}  // namespace web
