#pragma once
// Settings of the web client, fixed when the client is made. The defaults are the safe ones the
// game ships with; tests shrink the time-outs and caps.
#include <chrono>
#include <cstddef>
#include <string>

namespace web {

struct Options {
    // Giving up on a host that does not complete the TCP/TLS connection. 0: libcurl's own 300 s.
    std::chrono::milliseconds connectTimeout{10'000};
    // Whole transfer, redirects and any wait for a free connection included. 0: none; the
    // low-speed rule still ends a stalled one.
    std::chrono::milliseconds totalTimeout{60'000};
    // A transfer that moves fewer than lowSpeedLimit bytes/s for lowSpeedTime is aborted, which is
    // what catches a server that accepts and then goes silent. Either at 0 switches the rule off.
    long lowSpeedLimit = 1;
    std::chrono::seconds lowSpeedTime{15};
    // Redirects followed before the request fails; only http and https targets are followed.
    int maxRedirects = 3;
    // Largest body kept, in bytes. Refused up front when Content-Length says more, and while
    // downloading for chunked bodies that never say.
    std::size_t maxBodyBytes = 4u << 20;
    // Images larger than this are refused from their header, before any pixel is decoded.
    int maxImageWidth = 4096;
    int maxImageHeight = 4096;
    // Open connections to one host at a time, as browsers keep it; further requests queue.
    // 0: no limit.
    long maxConnectionsPerHost = 6;
    // Sent as User-Agent; empty sends none.
    std::string userAgent = "Hunter";
    // PEM file of trusted certificates; empty uses the system's store.
    std::string caFile;
};

}  // namespace web
