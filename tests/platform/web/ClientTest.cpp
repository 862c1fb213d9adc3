// web::Client against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "Await.h"
#include "TestImages.h"
#include "TestServer.h"
#include "platform/web/Client.h"

namespace {

using namespace std::chrono_literals;
using web::ResultKind;
using namespace webtest;

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// Letters, digits and - . _ ~ pass unchanged; any other byte becomes % and two hex digits. For ':'
// (0x3A), c >> 4 is 3 and c & 15 is 10, giving %3A. A whole address can then travel as one query
// value without its own ? or & being read as part of the outer address.
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned because std::isalnum is undefined for negative values, and a negative c
    // would also index hex out of range.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Waits, watching for the server's stop, so that stopping never hangs on a handler.
bool napUnlessStopping(const TestServer& server, std::chrono::milliseconds span) {
    // The span is cut into 5 ms sleeps, so a stop is noticed within about one step instead of
    // after the full wait.
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        if (server.stopping()) return false;
        std::this_thread::sleep_for(5ms);
    }
    // The flag is read again because a stop may come during the last sleep. True means the whole
    // span passed with the server still running.
    return !server.stopping();
}

// Gives each test its own server, with routes that each provoke one kind of client behaviour. The
// handlers run on the server's threads while the test body runs on its own, so what they share is
// either atomic or guarded by blobMutex_. GoogleTest builds a new fixture object for each test, so
// counters, flags and blobs start out empty.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The routes are registered before start() at the end, so no request can meet a
        // half-filled table.
        auto& s = server_.http();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, hunter", "text/plain");
        });
        s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            std::string all;
            // The body holds each byte value once, including the NUL that would cut a C string
            // short at the first byte.
            for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
            res.set_content(all, "application/octet-stream");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // matches[1] is the digit group of the route's pattern, so the address itself picks
            // the status.
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page " + std::string(req.matches[1]), "text/plain");
        });
        s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The provider runs repeatedly after this handler has returned, so the count of bytes
            // left lives on the heap and is shared with the lambda. Its captures are const, but
            // the number behind the pointer can still change.
            auto total = std::make_shared<std::size_t>(std::stoul(req.matches[1]));
            res.set_chunked_content_provider("text/plain", [total](std::size_t, httplib::DataSink& sink) {
                // Pieces hold at most 256 bytes: a total of 1025 goes out as four pieces of 256
                // and one of 1. A total of 0 writes nothing and ends at once.
                std::size_t n = std::min<std::size_t>(*total, 256);
                if (n > 0) {
                    sink.write(std::string(n, 'c').data(), n);
                    *total -= n;
                }
                if (*total == 0) sink.done();
                return true;
            });
        });
        // Announces a huge length, then takes its time before sending anything.
        s.Get("/claims-huge", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(std::size_t(1) << 30, "text/plain",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         // Returning false gives up the response, which lets the
                                         // server stop without sitting out the 3 s.
                                         if (!napUnlessStopping(server_, 3s)) return false;
                                         sink.write("x", 1);
                                         return true;
                                     });
        });
        s.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number counts the hops still to go: /redirect/3 leads to 2, 1 and 0, three
            // redirects before the final page.
            int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                res.set_redirect("/redirect/" + std::to_string(left - 1));
            }
        });
        s.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("url"));
        });
        s.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=secret; Path=/");
            res.set_content("cookie set", "text/plain");
        });
        s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            for (auto& [name, value] : req.headers) out += name + ": " + value + "\n";
            res.set_content(out, "text/plain");
        });
        s.Get(R"(/echo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            // The delay varies with n so that replies come back out of order: 1 waits 37 ms, 3
            // waits 111, but 4 waits only 28, because 148 wraps at 120.
            napUnlessStopping(server_, std::chrono::milliseconds((n * 37) % 120));
            res.set_content("echo " + std::to_string(n), "text/plain");
        });
        s.Get("/concurrent", [this](const httplib::Request&, httplib::Response& res) {
            int now = ++active_;
            // Raises maxActive_ to now without a lock. When another thread changes the value
            // first, the failed exchange reloads seen and the test is repeated; the loop ends once
            // the stored maximum is at least now. With 1 stored and now at 2, it writes 2.
            for (int seen = maxActive_; now > seen && !maxActive_.compare_exchange_weak(seen, now);) {
            }
            // Holding each request for 60 ms makes those sent side by side overlap, so the counter
            // can see them together.
            napUnlessStopping(server_, 60ms);
            // Counted down before the reply goes out, so a client that sends its next request on
            // receiving this one is not counted twice.
            --active_;
            res.set_content("ok", "text/plain");
        });
        // One byte every 20 ms for up to 10 s: fast enough for the low-speed rule, never done soon.
        s.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            dripStarted_ = true;
            // The start time is shared with the provider for the same reason as the byte count in
            // /chunked: it must outlast this handler.
            auto begun =
                std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
            res.set_chunked_content_provider("text/plain",
                                             [this, begun](std::size_t, httplib::DataSink& sink) {
                                                 if (!napUnlessStopping(server_, 20ms)) return false;
                                                 // A failed write is how the server learns that the
                                                 // client has hung up. Only this path sets
                                                 // dripAborted_; giving up because the server stops
                                                 // does not, so the flag speaks for the client alone.
                                                 if (!sink.is_writable() || !sink.write("d", 1)) {
                                                     dripAborted_ = true;
                                                     return false;
                                                 }
                                                 if (std::chrono::steady_clock::now() - *begun > 10s)
                                                     sink.done();
                                                 return true;
                                             });
        });
        s.Get(R"(/blob/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(blobMutex_);
            auto it = blobs_.find(req.matches[1]);
            if (it == blobs_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        server_.start();
    }

    // May be called while the server is running, since /blob looks the name up at request time.
    // Serving a name again replaces its bytes.
    void serve(const std::string& name, std::string bytes) {
        std::lock_guard lock(blobMutex_);
        blobs_[name] = std::move(bytes);
    }

    std::string url(const std::string& path) const { return server_.url(path); }

    // Short limits let a case that hangs fail within seconds. Tests start from these and change
    // just the option they are about; the rest keep the client's defaults.
    static web::Options quick() {
        web::Options o;
        o.connectTimeout = 2s;
        o.lowSpeedTime = 2s;
        o.totalTimeout = 10s;
        return o;
    }

    TestServer server_{std::make_unique<httplib::Server>()};
    std::atomic<bool> dripStarted_{false}, dripAborted_{false};
    std::atomic<int> active_{0}, maxActive_{0};
    std::mutex blobMutex_;
    std::map<std::string, std::string> blobs_;
};

TEST_F(WebClientTest, TextSuccessCarriesBodyAndStatus) {
    web::Client client(quick());
    web::TextResult r = fetchText(client, url("/hello"));
    EXPECT_EQ(r.kind, ResultKind::Success);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, "hello, hunter");
    EXPECT_EQ(r.error, "");

    r = fetchText(client, url("/binary"));  // every byte value survives, NUL included
    ASSERT_EQ(r.body.size(), 256u);
    // char may be signed, so without the cast the bytes from 128 up would compare as negative
    // numbers.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(r.body[i]), i);
}

TEST_F(WebClientTest, ErrorStatusIsProtocolErrorNamingTheStatus) {
    web::Client client(quick());
    for (auto [status, text] : {std::pair{404, "HTTP 404 Not Found"},
                                {403, "HTTP 403 Forbidden"},
                                {500, "HTTP 500 Internal Server Error"},
                                {400, "HTTP 400 Bad Request"}}) {
        SCOPED_TRACE(status);
        web::TextResult r = fetchText(client, url("/status/" + std::to_string(status)));
        EXPECT_EQ(r.kind, ResultKind::ProtocolError);
        EXPECT_EQ(r.error, text);
        EXPECT_EQ(r.statusCode, status);
        EXPECT_EQ(r.body, "error page " + std::to_string(status));  // the page is still there to log
    }
    // 399 is the last status below the error range, so together with the 400 above it pins the
    // border from both sides.
    web::TextResult fine = fetchText(client, url("/status/399"));
    EXPECT_EQ(fine.kind, ResultKind::Success);
    EXPECT_EQ(fine.statusCode, 399);
}

TEST_F(WebClientTest, RefusedConnectionIsConnectionError) {
    RawPort refusing(false);
    web::Client client(quick());
    web::TextResult r = fetchText(client, refusing.url());
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    // No HTTP reply ever came, so there is no status to report and the field stays 0.
    EXPECT_EQ(r.statusCode, 0);
    // The missing first letter lets the check match both "Connect" and "connect".
    EXPECT_TRUE(contains(r.error, "onnect")) << r.error;
    EXPECT_TRUE(r.body.empty());
}

TEST_F(WebClientTest, ReservedInvalidNamesFailAtOnceWithoutALookup) {
    web::Client client(quick());
    // The addresses cover a plain subdomain, mixed case with the trailing dot of a fully qualified
    // name, and the bare top-level name, so the match has to ignore case and the final dot.
    for (const char* u : {"https://promo.hunter.invalid/ads_edit/jsons/Ventaloop.json", "http://GEO.Hunter.INVALID./json.gp",
                          "http://invalid/x"}) {
        const auto start = std::chrono::steady_clock::now();
        web::TextResult r = fetchText(client, u);
        EXPECT_EQ(r.kind, ResultKind::ConnectionError) << u;
        EXPECT_TRUE(contains(r.error, "reserved .invalid name")) << r.error;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << u;
    }
}

TEST_F(WebClientTest, BodyCapHoldsWithAndWithoutContentLength) {
    web::Options o = quick();
    o.maxBodyBytes = 1024;
    web::Client client(o);
    struct Case {
        const char* path;
        ResultKind kind;
        std::size_t size;
    };
    // The cap is inclusive: 1024 bytes pass and 1025 fail. /bytes announces its length in advance,
    // while /chunked does not, so there the excess shows only as data arrives: after four pieces
    // of 256 the body is exactly at the cap, and the fifth, of one byte, crosses it.
    for (const Case& c : {Case{"/bytes/1024", ResultKind::Success, 1024},
                          Case{"/bytes/1025", ResultKind::DataProcessingError, 0},
                          Case{"/bytes/100000", ResultKind::DataProcessingError, 0},
                          Case{"/chunked/1024", ResultKind::Success, 1024},
                          Case{"/chunked/1025", ResultKind::DataProcessingError, 0},
                          Case{"/chunked/100000", ResultKind::DataProcessingError, 0}}) {
        SCOPED_TRACE(c.path);
        web::TextResult r = fetchText(client, url(c.path));
        EXPECT_EQ(r.kind, c.kind) << r.error;
        // A refused body is dropped whole; the part received below the cap is not handed over.
        EXPECT_EQ(r.body.size(), c.size);
        if (c.kind != ResultKind::Success) {
            EXPECT_EQ(r.error, "response body is larger than 1024 bytes");
        }
    }
}

// The server sends nothing for 3 s after its headers; only a refusal on Content-Length beats the
// 1.5 s overall time-out.
TEST_F(WebClientTest, OversizedContentLengthIsRefusedBeforeTheBody) {
    web::Options o = quick();
    o.maxBodyBytes = 1024;
    o.totalTimeout = 1500ms;
    web::Client client(o);
    web::TextResult r = fetchText(client, url("/claims-huge"));
    // A time-out would be reported as ConnectionError, so the kind alone shows which of the two
    // ended the request.
    EXPECT_EQ(r.kind, ResultKind::DataProcessingError) << r.error;
}

TEST_F(WebClientTest, RedirectsAreFollowedUpToTheLimit) {
    struct Case {
        int maxRedirects;
        int hops;
        ResultKind kind;
    };
    // The limit is inclusive as well: with 3 allowed, three hops arrive and a fourth is refused. A
    // limit of 0 refuses the first redirect, and 50 hops fail just as 4 do.
    for (const Case& c : {Case{3, 0, ResultKind::Success}, Case{3, 3, ResultKind::Success},
                          Case{3, 4, ResultKind::ConnectionError}, Case{3, 50, ResultKind::ConnectionError},
                          Case{0, 1, ResultKind::ConnectionError}, Case{5, 5, ResultKind::Success}}) {
        SCOPED_TRACE(std::to_string(c.hops) + " hops, limit " + std::to_string(c.maxRedirects));
        web::Options o = quick();
        o.maxRedirects = c.maxRedirects;
        web::Client client(o);
        web::TextResult r = fetchText(client, url("/redirect/" + std::to_string(c.hops)));
        EXPECT_EQ(r.kind, c.kind) << r.error;
        if (c.kind == ResultKind::Success) {
            EXPECT_EQ(r.body, "arrived");
        } else {
            EXPECT_TRUE(contains(r.error, "redirect")) << r.error;
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST_F(WebClientTest, OnlyHttpAndHttpsAreSpokenAlsoAfterARedirect) {
    web::Client client(quick());
    // The ftp, gopher, dict and scp addresses point at the running server, so a failure cannot be
    // put down to a port with nobody listening.
    std::string port = std::to_string(server_.port());
    for (const std::string& target : std::vector<std::string>{
             "file:///etc/passwd", "ftp://127.0.0.1:" + port + "/", "gopher://127.0.0.1:" + port + "/",
             "dict://127.0.0.1:" + port + "/d:x", "scp://127.0.0.1:" + port + "/etc/passwd"}) {
        SCOPED_TRACE(target);
        web::TextResult direct = fetchText(client, target);
        EXPECT_EQ(direct.kind, ResultKind::ConnectionError);
        EXPECT_TRUE(direct.body.empty());

        // The same target is tried again through a redirect, because a check made only on the
        // first address would miss it there. It has to be encoded to survive as one query value.
        web::TextResult redirected = fetchText(client, url("/to?url=" + percentEncode(target)));
        EXPECT_EQ(redirected.kind, ResultKind::ConnectionError);
        EXPECT_FALSE(redirected.error.empty());
        // A password file has a line starting with "root:", so this would show that the local file
        // had been read.
        EXPECT_FALSE(contains(redirected.body, "root:"));
        EXPECT_TRUE(redirected.body.empty());
    }
    // A redirect to another http address is fine.
    web::TextResult ok = fetchText(client, url("/to?url=" + percentEncode(url("/hello"))));
    EXPECT_EQ(ok.body, "hello, hunter");
}

TEST_F(WebClientTest, NoCookiesAreKeptAndNoHeadersAddedButTheAgent) {
    web::Client client(quick());
    // Both requests go through one client to one host, so a stored cookie would be sent back with
    // the second and show up in the echoed headers.
    ASSERT_EQ(fetchText(client, url("/set-cookie")).kind, ResultKind::Success);
    web::TextResult r = fetchText(client, url("/headers"));
    ASSERT_EQ(r.kind, ResultKind::Success);
    EXPECT_FALSE(contains(r.body, "Cookie")) << r.body;
    EXPECT_FALSE(contains(r.body, "Authorization")) << r.body;
    // The line break belongs to the check: /headers ends each value with one, so an agent string
    // with anything after the name would not match.
    EXPECT_TRUE(contains(r.body, "User-Agent: Hunter\n")) << r.body;
}

TEST_F(WebClientTest, MalformedUrlIsConnectionError) {
    web::Client client(quick());
    // In order: nothing at all, text without a scheme, a scheme without a host, and an IPv6 host
    // whose bracket is never closed. Each still has to end as an ordinary result with an error
    // text.
    for (const char* bad : {"", "not a url", "http://", "http://[::1"}) {
        SCOPED_TRACE(bad);
        web::TextResult r = fetchText(client, bad);
        EXPECT_EQ(r.kind, ResultKind::ConnectionError);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST_F(WebClientTest, ImagesDecodeToRgba) {
    auto rgba = pattern(9, 6, 4);
    auto rgb = pattern(9, 6, 3);
    serve("a.png", encodePng(9, 6, 4, rgba));
    serve("b.png", encodePng(9, 6, 3, rgb));
    serve("c.jpg", encodeJpeg(9, 6, rgb));
    web::Client client(quick());

    web::ImageResult a = fetchImage(client, url("/blob/a.png"));
    ASSERT_EQ(a.kind, ResultKind::Success) << a.error;
    EXPECT_EQ(a.statusCode, 200);
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.height, 6);
    // PNG is lossless, so the pixels must come back byte for byte.
    EXPECT_EQ(a.pixels, rgba);

    web::ImageResult b = fetchImage(client, url("/blob/b.png"));
    ASSERT_EQ(b.kind, ResultKind::Success) << b.error;
    ASSERT_EQ(b.pixels.size(), 9u * 6 * 4);
    // The source has three bytes per pixel and the result four, so pixel i starts at 3i in one and
    // 4i in the other: pixel 2 is compared at 6 and 8. The added alpha is 255, opaque.
    for (std::size_t i = 0; i < 9 * 6; ++i) {
        EXPECT_EQ(b.pixels[i * 4], rgb[i * 3]);
        EXPECT_EQ(b.pixels[i * 4 + 3], 255);
    }

    // JPEG is lossy, so the size is checked and the pixel values are not.
    web::ImageResult c = fetchImage(client, url("/blob/c.jpg"));
    ASSERT_EQ(c.kind, ResultKind::Success) << c.error;
    EXPECT_EQ(c.width, 9);
    EXPECT_EQ(c.height, 6);
}

TEST_F(WebClientTest, BadImagesAreRefused) {
    serve("garbage.png", "<html>surely not an image</html>");
    serve("wide.png", encodePng(5000, 10, 1, pattern(5000, 10, 1)));
    web::Options o = quick();
    web::Client client(o);

    web::ImageResult garbage = fetchImage(client, url("/blob/garbage.png"));
    EXPECT_EQ(garbage.kind, ResultKind::DataProcessingError);
    EXPECT_EQ(garbage.error, "not a PNG or JPEG image");
    // The status stays 200 because the transfer itself succeeded; it is the decoding that failed.
    EXPECT_EQ(garbage.statusCode, 200);

    web::ImageResult wide = fetchImage(client, url("/blob/wide.png"));
    EXPECT_EQ(wide.kind, ResultKind::DataProcessingError);
    // The message names the dimensions, which shows that the image was recognised and turned down
    // for its size, not taken for garbage.
    EXPECT_TRUE(contains(wide.error, "5000x10")) << wide.error;
    EXPECT_TRUE(wide.pixels.empty());

    // The HTTP error takes precedence: a 404 is reported as such and not as an image that could
    // not be decoded.
    web::ImageResult missing = fetchImage(client, url("/blob/none.png"));
    EXPECT_EQ(missing.kind, ResultKind::ProtocolError);
    EXPECT_TRUE(contains(missing.error, "HTTP 404")) << missing.error;
    EXPECT_EQ(missing.statusCode, 404);
}

TEST_F(WebClientTest, ImageBodyCapApplies) {
    // 64 x 64 pixels of four bytes are 16384 bytes raw. The encoded file, which is what the cap
    // counts, must stay above 512 bytes for this test to mean anything.
    serve("big.png", encodePng(64, 64, 4, pattern(64, 64, 4)));
    web::Options o = quick();
    o.maxBodyBytes = 512;
    web::Client client(o);
    web::ImageResult r = fetchImage(client, url("/blob/big.png"));
    EXPECT_EQ(r.kind, ResultKind::DataProcessingError);
    EXPECT_TRUE(contains(r.error, "larger than 512 bytes")) << r.error;
}

TEST_F(WebClientTest, SilentServerIsAbortedByTheLowSpeedRule) {
    RawPort silent(true);
    web::Options o = quick();
    o.lowSpeedTime = 1s;
    o.totalTimeout = 0ms;  // only the low-speed rule is left to end it
    web::Client client(o);
    web::TextResult r = awaitResult(client, client.getText(silent.url()), 10s);
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    EXPECT_TRUE(contains(r.error, "too slow")) << r.error;
}

TEST_F(WebClientTest, SlowDripIsAbortedByTheOverallTimeOut) {
    web::Options o = quick();
    // At one byte every 20 ms about 20 bytes arrive before this limit, well ahead of the 2 s
    // low-speed time in quick(), so the overall limit is what ends the request.
    o.totalTimeout = 400ms;
    web::Client client(o);
    web::TextResult r = fetchText(client, url("/drip"));
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    EXPECT_TRUE(contains(r.error, "timed out")) << r.error;
    EXPECT_TRUE(r.body.empty());  // half a body is no body
}

TEST_F(WebClientTest, CallbacksRunOnlyInsidePollOnThePollingThread) {
    web::Client client(quick());
    std::vector<std::thread::id> ran;
    std::vector<web::TextRequest> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(client.getText(url("/echo/" + std::to_string(i)), [&](const web::TextResult&) {
            ran.push_back(std::this_thread::get_id());
        }));
    // True as soon as one result is waiting; it does not deliver it.
    ASSERT_TRUE(client.waitForResults(10s));
    // The slowest of these eight replies is /echo/3 at 111 ms, so 300 ms leaves room for all of
    // them.
    std::this_thread::sleep_for(300ms);  // let the others finish on the worker too
    EXPECT_TRUE(ran.empty()) << "a callback ran outside poll()";
    // A request counts as pending until poll() hands its result over, even when the transfer has
    // long finished.
    for (auto& r : requests) EXPECT_TRUE(r.isPending());

    int delivered = 0;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (delivered < 8 && std::chrono::steady_clock::now() < deadline) {
        // poll() returns how many results it delivered, so the sum reaches 8 however they are
        // spread over the calls.
        delivered += client.poll();
        client.waitForResults(20ms);
    }
    EXPECT_EQ(delivered, 8);
    ASSERT_EQ(ran.size(), 8u);
    for (auto id : ran) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(client.poll(), 0);  // handed over once only
}

TEST_F(WebClientTest, ParallelRequestsEachGetTheirOwnResult) {
    web::Client client(quick());
    constexpr int kCount = 24;
    // Plain maps without a lock are enough, because the callbacks run on this thread inside
    // poll().
    std::map<int, int> calls;
    std::map<int, std::string> bodies;
    std::vector<web::TextRequest> requests;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(
            client.getText(url("/echo/" + std::to_string(i)), [&, i](const web::TextResult& r) {
                ++calls[i];
                // On failure the kind and error text are kept in place of the body, so a mismatch
                // below prints the cause.
                bodies[i] = r.body.empty() ? std::string(web::toString(r.kind)) + ": " + r.error : r.body;
            }));
    }
    // Still the full number, even if some replies are already in, since nothing has been polled
    // yet.
    EXPECT_EQ(client.pendingCount(), static_cast<std::size_t>(kCount));
    // Waiting for one request polls for all of them, so later ones may already be done when their
    // turn comes.
    for (auto& r : requests) awaitResult(client, r);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(calls[i], 1);
        EXPECT_EQ(bodies[i], "echo " + std::to_string(i));
        EXPECT_EQ(requests[i].result().body, bodies[i]);
    }
}

TEST_F(WebClientTest, ConnectionsPerHostAreCapped) {
    web::Options o = quick();
    o.maxConnectionsPerHost = 2;
    web::Client client(o);
    std::vector<web::TextRequest> requests;
    for (int i = 0; i < 8; ++i) requests.push_back(client.getText(url("/concurrent")));
    for (auto& r : requests) EXPECT_EQ(awaitResult(client, r).body, "ok");
    // The lower bound shows that the counter worked at all; without it, a count stuck at 0 would
    // pass the upper one.
    EXPECT_GE(maxActive_.load(), 1);
    EXPECT_LE(maxActive_.load(), 2);
}

TEST_F(WebClientTest, CallbackMayStartTheNextRequest) {
    web::Client client(quick());
    std::string second;
    web::TextRequest next;
    auto first = client.getText(url("/hello"), [&](const web::TextResult&) {
        next = client.getText(url("/echo/7"), [&](const web::TextResult& r) { second = r.body; });
    });
    awaitResult(client, first);
    // next is assigned inside the first callback, which has run by the time first is done.
    ASSERT_TRUE(next.valid());
    awaitResult(client, next);
    EXPECT_EQ(second, "echo 7");
}

TEST_F(WebClientTest, CancelledRequestNeverCallsBack) {
    RawPort silent(true);
    web::Options o = quick();
    o.lowSpeedTime = 1s;  // uncancelled, this would fail and call back within about a second
    web::Client client(o);
    // The callbacks add 1 and 100, so the total tells which of them ran and how often.
    int calls = 0;
    auto hanging = client.getText(silent.url(), [&](const web::TextResult&) { ++calls; });
    auto control = client.getText(silent.url(), [&](const web::TextResult&) { calls += 100; });
    std::this_thread::sleep_for(100ms);
    hanging.cancel();
    EXPECT_TRUE(hanging.isCancelled());
    EXPECT_FALSE(hanging.isPending());
    EXPECT_EQ(client.pendingCount(), 1u);
    awaitResult(client, control);
    // Polling goes on past the 1 s low-speed time, so a late callback from the cancelled request
    // would have shown up.
    pollFor(client, 1500ms);
    EXPECT_EQ(calls, 100);
    EXPECT_TRUE(hanging.isCancelled());
}

TEST_F(WebClientTest, CancelAfterTheResultArrivedButBeforePollDropsIt) {
    web::Client client(quick());
    bool called = false;
    auto r = client.getText(url("/hello"), [&](const web::TextResult&) { called = true; });
    ASSERT_TRUE(client.waitForResults(10s));  // finished and queued on the worker side
    r.cancel();
    // A cancelled result is neither delivered nor counted.
    EXPECT_EQ(client.poll(), 0);
    EXPECT_FALSE(called);
    EXPECT_FALSE(r.isDone());
}

// Both results wait in the same batch of one poll(); the first one's callback cancels the second.
TEST_F(WebClientTest, CallbackMayCancelAnotherRequestOfTheSameBatch) {
    web::Client client(quick());
    int calls = 0;
    // Declared before the first request because its callback captures this handle by reference and
    // cancels through it.
    web::TextRequest second;
    auto first = client.getText(url("/hello"), [&](const web::TextResult&) {
        ++calls;
        second.cancel();
    });
    second = client.getText(url("/echo/1"), [&](const web::TextResult&) { calls += 100; });  // 37 ms later
    // Sleeping without polling lets both transfers finish, so the single poll() below finds two
    // results.
    std::this_thread::sleep_for(400ms);
    client.poll();
    EXPECT_TRUE(first.isDone());
    // The extra polling shows that the second result was dropped and not merely put off to a later
    // poll().
    pollFor(client, 300ms);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(second.isCancelled());
}

TEST_F(WebClientTest, CancelAfterDoneOrOnAnEmptyHandleChangesNothing) {
    web::Client client(quick());
    auto r = client.getText(url("/hello"));
    awaitResult(client, r);
    // Cancelling cannot undo a finished request: it stays done and its result stays readable.
    r.cancel();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.result().body, "hello, hunter");
    web::TextRequest empty;
    empty.cancel();
    EXPECT_FALSE(empty.valid());
    EXPECT_FALSE(empty.isDone());
}

TEST_F(WebClientTest, CancelStopsTheTransfer) {
    web::Client client(quick());
    auto r = client.getText(url("/drip"));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!dripStarted_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(dripStarted_);
    // No poll() follows, so the cancellation has to reach the running transfer by itself.
    r.cancel();
    deadline = std::chrono::steady_clock::now() + 5s;  // the drip itself would go on for 10 s
    while (!dripAborted_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(dripAborted_) << "the server kept sending to a cancelled request";
}

TEST_F(WebClientTest, DestroyingTheClientWithHangingTransfersIsPromptAndSilent) {
    RawPort silent(true);
    int calls = 0;
    // The handles and the counter live outside the inner block, so they outlast the client and can
    // be examined after its destructor has run.
    web::TextRequest hanging, dripping;
    web::ImageRequest image;
    auto began = std::chrono::steady_clock::now();
    {
        web::Client client;  // shipped defaults: nothing here would end on its own for 15 s
        hanging = client.getText(silent.url(), [&](const web::TextResult&) { ++calls; });
        dripping = client.getText(url("/drip"), [&](const web::TextResult&) { ++calls; });
        image = client.getImage(silent.url(), [&](const web::ImageResult&) { ++calls; });
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!dripStarted_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        // Makes sure that at least one transfer is really under way when the client is destroyed.
        ASSERT_TRUE(dripStarted_);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
    EXPECT_EQ(calls, 0);
    // Destruction settles what was still open as cancelled, so no handle is left pending without a
    // client to finish it.
    EXPECT_TRUE(hanging.isCancelled());
    EXPECT_TRUE(dripping.isCancelled());
    EXPECT_TRUE(image.isCancelled());
    hanging.cancel();  // the client is gone; the handle still behaves
}

TEST_F(WebClientTest, RequestsAfterShutdownAreCancelledAtOnce) {
    web::Client client(quick());
    client.shutdown();
    bool called = false;
    auto r = client.getText(url("/hello"), [&](const web::TextResult&) { called = true; });
    // Already cancelled when the call returns, without a poll(), so a caller is not left waiting
    // for a result that cannot come.
    EXPECT_TRUE(r.isCancelled());
    EXPECT_FALSE(client.waitForResults(50ms));
    EXPECT_EQ(client.poll(), 0);
    EXPECT_FALSE(called);
    client.shutdown();  // twice is fine
}

}  // namespace

namespace {

// Addresses from settings and from the network: only http and https are ever requested (a feed
// address "5" would otherwise be asked of a host named "5").
TEST(WebAddress, OnlyHttpAndHttpsWithSomethingAfterTheScheme) {
    // The scheme is matched without regard to case, and a single character after it is enough.
    for (const char* good : {"http://127.0.0.1/x", "https://example.org/", "HTTPS://EXAMPLE.ORG/a", "Http://h"})
        EXPECT_TRUE(web::isWebAddress(good)) << good;
    // Among these, "httpx" shows that the scheme must match up to "://", a leading space is not
    // trimmed away, and a bare scheme with nothing behind it is refused.
    for (const char* bad : {"5", "", "http://", "https://", "file:///etc/passwd", "ftp://127.0.0.1/x",
                            "gopher://h/", "httpx://h/", " http://h/", "//h/x", "h/x.json", "data:text/plain,1"})
        EXPECT_FALSE(web::isWebAddress(bad)) << bad;
}

}  // namespace
