#pragma once
// What a finished request hands back. Every result has a kind and, unless it succeeded, an error
// text fit for a log line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web {

enum class ResultKind {
    Success,
    ConnectionError,      // no usable answer: DNS, refused, time-out, TLS, refused redirect...
    ProtocolError,        // the server answered with an HTTP status of 400 or more
    DataProcessingError,  // an answer came but could not be used: body over the cap, bad image
};

std::string_view toString(ResultKind kind);

struct TextResult {
    ResultKind kind = ResultKind::ConnectionError;
    std::string error;    // empty on success; "HTTP 404 Not Found" style for protocol errors
    long statusCode = 0;  // the final HTTP status; 0 when no answer came
    std::string body;     // the answer's bytes as sent (also the error page of a protocol error)
    bool ok() const { return kind == ResultKind::Success; }
};

struct ImageResult {
    ResultKind kind = ResultKind::ConnectionError;
    std::string error;
    long statusCode = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA8, width * height * 4 bytes, top row first
    bool ok() const { return kind == ResultKind::Success; }
};

}  // namespace web
