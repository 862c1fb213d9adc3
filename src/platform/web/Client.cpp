/*
 * Runs HTTP GETs on a worker thread and hands the results back on the caller's thread. Client
 * forwards to ClientCore, whose start files a RequestState under a new id and queues a Transfer
 * for the worker. The worker drives the transfers through one curl multi handle, decodes images,
 * and queues a Finished, which poll matches to its RequestState by id. The queues between the
 * threads are guarded by mutex_, while the request maps stay with the caller and the active
 * transfers with the worker. Shutdown joins the worker before it tears down what both threads
 * used.
 */
#include "platform/web/Client.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#endif

#include "platform/engine/Log.h"
#include "platform/web/ImageDecode.h"

namespace web {
namespace detail {

namespace {

// Has to agree with the R given to ClientCore::start: publish picks the result type from the kind,
// and poll picks the map from the result type, so a mismatched request would never be found again.
enum class Kind { Text, Image };

// One transfer while the worker owns it.
struct Transfer {
    std::uint64_t id = 0;
    Kind kind = Kind::Text;
    std::string url;
    // Null until begin creates it, and null again after release.
    CURL* easy = nullptr;
    std::size_t cap = 0;
    int fitWidth = 0, fitHeight = 0;  // images: scaled down to fit after decoding (0: as sent)
    std::string body;
    std::string reason;  // reason phrase of the latest status line
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Finished {
    std::uint64_t id = 0;
    std::variant<TextResult, ImageResult> result;
};

// Returning anything but n makes libcurl abort the transfer. The body never grows past the cap, so
// the subtraction below cannot wrap: with a cap of 100 and 90 bytes held, 10 more are taken and 11
// are refused.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // A chunked body announces no length, so the cap can only be held here.
    if (n > t->cap - t->body.size()) {
        t->overCap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {  // "HTTP/1.1 404 Not Found"; HTTP/2 sends no phrase
        // When redirects are followed, each response brings its own status line; clearing here
        // leaves the phrase of the last one.
        t->reason.clear();
        std::size_t a = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, so the phrase starts at
        // 13.
        std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        if (b != std::string_view::npos) {
            // The phrase ends up in log lines: printable ASCII only, and short.
            for (char c : line.substr(b + 1)) {
                if (t->reason.size() >= 64) break;
                // This test also drops the line's closing CR and LF.
                if (c >= 0x20 && c < 0x7f) t->reason += c;
            }
            while (!t->reason.empty() && t->reason.back() == ' ') t->reason.pop_back();
        }
    }
    return n;
}

// The libcurl set-up is global to the process, so several clients share this one call. A failure
// is logged and not retried.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            eng::Log::error("web: libcurl failed to initialise");
    });
}

}  // namespace

class ClientCore : public std::enable_shared_from_this<ClientCore> {
public:
    explicit ClientCore(Options options) : options_(std::move(options)) {
        initCurlOnce();
        if (options_.maxRedirects < 0) options_.maxRedirects = 0;  // curl reads -1 as "no limit"
        multi_ = curl_multi_init();
        if (!multi_) {
            eng::Log::error("web: could not create the transfer pool");
            // No worker exists from here on; start answers each request with an error instead.
            return;
        }
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxConnectionsPerHost);
        // Started last, because run reads multi_ and options_ without a lock.
        worker_ = std::thread([this] { run(); });
    }

    ~ClientCore() { shutdown(); }

    template <class R>
    RequestHandle<R> start(Kind kind, std::string url, std::function<void(const R&)> onDone, int fitWidth = 0,
                           int fitHeight = 0) {
        // The caller's handle and the map share this state; the link back to the core is weak, so
        // a handle that is kept does not keep the core alive.
        auto state = std::make_shared<RequestState<R>>();
        state->id = nextId_++;
        state->core = weak_from_this();
        // After shutdown the handle comes back cancelled and onDone is dropped without a call.
        if (shutDown_) {
            state->phase = Phase::Cancelled;
            return RequestHandle<R>(state);
        }
        state->onDone = std::move(onDone);
        // Filed before the worker hears of the transfer, so a result always follows its entry.
        pending<R>().emplace(state->id, state);
        if (!multi_) {
            R failed;
            failed.error = "web client unavailable";
            // Queued rather than reported on the spot, so that the callback still runs inside poll
            // and not inside start.
            ready_.push_back(Finished{state->id, std::move(failed)});
            return RequestHandle<R>(state);
        }
        auto t = std::make_unique<Transfer>();
        t->id = state->id;
        t->kind = kind;
        t->url = std::move(url);
        t->cap = options_.maxBodyBytes;
        t->fitWidth = fitWidth;
        t->fitHeight = fitHeight;
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        // Cuts short the worker's wait, which could otherwise last up to a second. A wake-up sent
        // while the worker is busy is not lost: its next wait returns at once.
        curl_multi_wakeup(multi_);
        return RequestHandle<R>(state);
    }

    int poll() {
        {
            // The lock covers just the move to ready_. Callbacks run without it, since they may
            // call start or cancel, which lock the same mutex.
            std::lock_guard lock(mutex_);
            while (!finished_.empty()) {
                ready_.push_back(std::move(finished_.front()));
                finished_.pop_front();
            }
        }
        // Popped one at a time so that a callback that throws leaves the rest for the next poll.
        int delivered = 0;
        while (!ready_.empty()) {
            Finished f = std::move(ready_.front());
            ready_.pop_front();
            if (auto* text = std::get_if<TextResult>(&f.result)) {
                delivered += deliver(text_, f.id, std::move(*text));
            } else {
                delivered += deliver(image_, f.id, std::move(std::get<ImageResult>(f.result)));
            }
        }
        return delivered;
    }

    bool waitForResults(std::chrono::milliseconds timeout) {
        // Results can be left here by a callback that threw during poll, or be put here by start
        // when there is no worker.
        if (!ready_.empty()) return true;
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups. True means that something is queued, yet
        // the next poll may still deliver 0 if that request has been cancelled.
        return resultsReady_.wait_for(lock, timeout, [this] { return !finished_.empty() || stopping_; }) &&
               !finished_.empty();
    }

    std::size_t pendingCount() const { return text_.size() + image_.size(); }

    void cancel(std::uint64_t id) {
        // The result may already sit in a queue; without its entry here it is dropped unseen.
        if (text_.erase(id) + image_.erase(id) == 0 || !multi_) return;
        {
            std::lock_guard lock(mutex_);
            cancels_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

    // The order matters: the stop flag is set under the lock, the worker is woken and joined, and
    // after that the multi handle is freed, because the worker uses it until its last line. Once
    // joined, the queues have one user left and are cleared without the lock. A second call
    // returns at once.
    void shutdown() {
        if (shutDown_) return;
        shutDown_ = true;
        if (multi_) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            curl_multi_wakeup(multi_);
            resultsReady_.notify_all();
            if (worker_.joinable()) worker_.join();
            curl_multi_cleanup(multi_);
            multi_ = nullptr;
        }
        abandon(text_);
        abandon(image_);
        ready_.clear();
        finished_.clear();
        incoming_.clear();
        cancels_.clear();
    }

    const Options& options() const { return options_; }

private:
    template <class R>
    std::unordered_map<std::uint64_t, std::shared_ptr<RequestState<R>>>& pending() {
        if constexpr (std::is_same_v<R, TextResult>) {
            return text_;
        } else {
            return image_;
        }
    }

    template <class R>
    static int deliver(std::unordered_map<std::uint64_t, std::shared_ptr<RequestState<R>>>& map,
                       std::uint64_t id, R&& result) {
        // A missing entry is how cancel makes a late result disappear.
        auto it = map.find(id);
        if (it == map.end()) return 0;  // cancelled
        // The entry is gone and the state complete before the callback runs. The callback
        // therefore sees its request as done and no longer pending, and may start new requests,
        // which can rehash this map.
        auto state = std::move(it->second);
        map.erase(it);
        state->result = std::move(result);
        state->phase = Phase::Done;
        // Moved into a local so that its captures are freed on return, even when they hold the
        // request's own handle and would otherwise keep the state alive in a cycle.
        auto callback = std::move(state->onDone);
        state->onDone = nullptr;
        if (callback) callback(state->result);
        return 1;
    }

    template <class R>
    static void abandon(std::unordered_map<std::uint64_t, std::shared_ptr<RequestState<R>>>& map) {
        // Emptied into a local first, so that destroying a callback's captures cannot disturb the
        // map being iterated.
        auto states = std::move(map);
        map.clear();
        for (auto& [id, state] : states) {
            state->phase = Phase::Cancelled;
            state->onDone = nullptr;
        }
    }

    // ---- worker thread from here on ----

    void run() {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "hunt-web");
#endif
        // Swapped with the shared lists, so the lock is held for a moment and the curl calls run
        // without it.
        std::vector<std::unique_ptr<Transfer>> adds;
        std::vector<std::uint64_t> cancels;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                adds.swap(incoming_);
                cancels.swap(cancels_);
            }
            // Adds go before cancels. A request started and cancelled between two rounds is in
            // both lists; dropping first would find nothing, and the transfer would then run to
            // its end.
            for (auto& t : adds) begin(std::move(t));
            adds.clear();
            for (std::uint64_t id : cancels) drop(id);
            cancels.clear();

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            // The message is invalid once its handle leaves the multi handle, which complete
            // causes, so the result code is passed by value and msg is not read afterwards.
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                if (t) complete(*t, msg->data.result);
            }
            // Returns early on curl_multi_wakeup and whenever one of libcurl's own timers is due.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Each easy handle has to leave the multi handle before shutdown frees it. Transfers still
        // in incoming_ have no easy handle yet.
        for (auto& [id, t] : active_) release(*t);
        active_.clear();
    }

    // Names under the reserved .invalid domain never exist; answering at once keeps a build with the
    // shipped placeholder addresses from asking a name server about them.
    static bool reservedInvalidHost(const std::string& url, std::string& host) {
        // An address that does not parse counts as not reserved and goes on to libcurl, which
        // reports the error. The host is returned in its original spelling for the message.
        CURLU* u = curl_url();
        if (!u) return false;
        bool reserved = false;
        char* h = nullptr;
        if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
            host = h;
            curl_free(h);
            std::string l = host;
            for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            while (!l.empty() && l.back() == '.') l.pop_back();
            // "Feed.Invalid." has become "feed.invalid" by now and matches by its last 8
            // characters; "notinvalid" does not, for lack of the dot.
            reserved = l == "invalid" || (l.size() > 8 && l.compare(l.size() - 8, 8, ".invalid") == 0);
        }
        curl_url_cleanup(u);
        return reserved;
    }

    // Owns t until it is stored in active_. Each early return publishes a result first, so the
    // request still gets its answer.
    void begin(std::unique_ptr<Transfer> t) {
        if (std::string host; reservedInvalidHost(t->url, host)) {
            publish(*t, ResultKind::ConnectionError, "could not resolve host: " + host + " (a reserved .invalid name)");
            return;
        }
        CURL* e = curl_easy_init();
        if (!e) {
            publish(*t, ResultKind::ConnectionError, "could not create the transfer");
            return;
        }
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        // This lets run get from a finished handle back to its Transfer. The raw pointers given to
        // libcurl here stay valid when t moves into active_, because the unique_ptr moves and the
        // Transfer does not.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // Otherwise libcurl may use signals for name lookup time-outs, and those affect the whole
        // process, not just this thread.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // An aborted transfer must not wait for a hanging DNS lookup, or shutdown would too.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        // libcurl speaks dozens of protocols; a feed or a redirect must not reach file:// and co.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        // curl_easy_setopt is variadic and converts nothing, so numbers must be passed as exactly
        // the type libcurl reads, here long.
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
        curl_easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(e, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
        // Works as a pair with the next option: a transfer slower than the limit, in bytes per
        // second, for that many seconds is aborted.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedLimit);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedTime.count()));
        // Refuses at once when Content-Length already says too much; onBody covers the rest.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
        if (!options_.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
        // No cookie engine is switched on, so nothing a server sets is kept or sent back.

        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            publish(*t, ResultKind::ConnectionError, "could not start the transfer");
            release(*t);
            return;
        }
        std::uint64_t id = t->id;
        active_.emplace(id, std::move(t));
    }

    // An unknown id is normal: a cancel can cross with the completion of the same transfer, or
    // name one that failed in begin.
    void drop(std::uint64_t id) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        release(*it->second);
        active_.erase(it);
    }

    // libcurl wants a handle removed from the multi handle before it is cleaned up. The null check
    // makes a repeated call do nothing.
    void release(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    void complete(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // A stop by onBody reaches us as a plain write error, so the flag is what tells it from a
        // real one; the code covers a refusal based on Content-Length.
        const bool overCap = t.overCap || code == CURLE_FILESIZE_EXCEEDED;
        ResultKind kind = ResultKind::Success;
        std::string error;
        if (code != CURLE_OK && !overCap) {
            kind = ResultKind::ConnectionError;
            // libcurl does not fill the buffer for each error, hence the generic text as a
            // fallback.
            error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
            while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
        } else if (status >= 400) {
            // An error status outranks a cut-off error page.
            kind = ResultKind::ProtocolError;
            // Gives "HTTP 404 Not Found", or just "HTTP 404" when the server sent no phrase.
            error = "HTTP " + std::to_string(status) + (t.reason.empty() ? "" : " " + t.reason);
        } else if (overCap) {
            kind = ResultKind::DataProcessingError;
            error = "response body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
        }
        // A partial body must not pass for a whole one. For a ProtocolError it is kept, so a text
        // request can still read the error page.
        if (kind == ResultKind::ConnectionError || kind == ResultKind::DataProcessingError) t.body.clear();
        publish(t, kind, std::move(error), status);
        drop(t.id);  // t is gone after this
    }

    // Moves or clears t.body, so it can be called once per transfer. Failures from before any
    // response carry status 0.
    void publish(Transfer& t, ResultKind kind, std::string error, long status = 0) {
        Finished f;
        f.id = t.id;
        if (t.kind == Kind::Text) {
            TextResult r;
            r.kind = kind;
            r.error = std::move(error);
            r.statusCode = status;
            r.body = std::move(t.body);
            f.result = std::move(r);
        } else {
            ImageResult r;
            if (kind == ResultKind::Success) {
                // A finished download can still fail here: decodeImage returns its own kind and
                // error, and fitImage leaves a failed result alone.
                r = decodeImage(t.body, options_.maxImageWidth, options_.maxImageHeight);
                // Here, on the worker: only the scaled copy ever reaches the game.
                fitImage(r, t.fitWidth, t.fitHeight);
            } else {
                r.kind = kind;
                r.error = std::move(error);
            }
            // Set after decoding, which replaces r as a whole.
            r.statusCode = status;
            t.body.clear();
            t.body.shrink_to_fit();
            f.result = std::move(r);
        }
        {
            // Taken after the decoding, so that poll does not have to wait for it.
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(f));
        }
        resultsReady_.notify_all();
    }

    // Changed in the constructor alone, before the worker starts, which is why both threads read
    // it without the lock.
    Options options_;
    CURLM* multi_ = nullptr;
    std::thread worker_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable resultsReady_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::uint64_t> cancels_;
    std::deque<Finished> finished_;
    bool stopping_ = false;

    // Main thread only.
    std::deque<Finished> ready_;
    // An entry in one of these two maps is what makes a request pending.
    std::unordered_map<std::uint64_t, std::shared_ptr<RequestState<TextResult>>> text_;
    std::unordered_map<std::uint64_t, std::shared_ptr<RequestState<ImageResult>>> image_;
    // One counter serves texts and images, so an id is found in at most one of the maps and cancel
    // can try both.
    std::uint64_t nextId_ = 1;
    bool shutDown_ = false;

    // Worker only.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active_;
};

void cancelTransfer(ClientCore& core, std::uint64_t id) {
    core.cancel(id);
}

}  // namespace detail

bool isWebAddress(std::string_view url) {
    auto scheme = [&](std::string_view s) {
        return url.size() > s.size() && std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return scheme("http://") || scheme("https://");
}

Client::Client(Options options) : core_(std::make_shared<detail::ClientCore>(std::move(options))) {}

Client::~Client() {
    // Called here and not left to the core's destructor, so the worker is joined now even if
    // another shared_ptr to the core exists at this moment.
    core_->shutdown();
}

TextRequest Client::getText(std::string url, std::function<void(const TextResult&)> onDone) {
    return core_->start<TextResult>(detail::Kind::Text, std::move(url), std::move(onDone));
}

ImageRequest Client::getImage(std::string url, std::function<void(const ImageResult&)> onDone) {
    return core_->start<ImageResult>(detail::Kind::Image, std::move(url), std::move(onDone));
}

// A 200x100 image asked to fit 50x50 comes back as 50x25; one that already fits is unchanged, and
// a size of zero or less turns scaling off.
ImageRequest Client::getImage(std::string url, int fitWidth, int fitHeight,
                              std::function<void(const ImageResult&)> onDone) {
    return core_->start<ImageResult>(detail::Kind::Image, std::move(url), std::move(onDone), fitWidth, fitHeight);
}

int Client::poll() {
    return core_->poll();
}

bool Client::waitForResults(std::chrono::milliseconds timeout) {
    return core_->waitForResults(timeout);
}

std::size_t Client::pendingCount() const {
    return core_->pendingCount();
}

void Client::shutdown() {
    core_->shutdown();
}

const Options& Client::options() const {
    return core_->options();
}

}  // namespace web
