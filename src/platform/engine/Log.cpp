/*
 * Sends each line to the console and to the registered sinks, under one process-wide lock. Quiet
 * mode stops the printing only, so sinks still get each line, unescaped. A capture is such a sink:
 * it copies lines into its own state, which has a second lock for its readers. The order is the
 * log's lock first, then the capture's.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {
struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool quiet = false;
};
Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

std::string Log::printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and count as control
        // characters, which would break UTF-8 text. Byte 0x1b comes out as the four characters
        // \x1b.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

void Log::write(LogLevel level, std::string_view text) {
    Sinks& s = sinks();
    // Held while the sinks run, which keeps lines whole and in the same order for each sink. The
    // mutex is not recursive, so a sink must not log, nor add or remove sinks.
    std::lock_guard lock(s.mutex);
    if (!s.quiet) {
        FILE* out = level == LogLevel::Error ? stderr : stdout;
        const std::string shown = printable(text);
        std::fprintf(out, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(shown.size()),
                     shown.data());
        std::fflush(out);
    }
    if (s.sinks.empty()) return;
    LogLine line{level, std::string(text)};
    for (auto& [id, sink] : s.sinks) sink(line);
}

void Log::setQuiet(bool quiet) {
    std::lock_guard lock(sinks().mutex);
    sinks().quiet = quiet;
}

int Log::addSink(Sink sink) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(new State) {
    // The sink runs with the log's own lock held, so it takes only its own.
    State* st = state_;
    // Captures the state pointer rather than this, so the sink depends only on the heap state.
    sinkId_ = Log::addSink([st](const LogLine& line) {
        std::lock_guard lock(st->mutex);
        st->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // The order matters: removeSink waits for the log's lock, so no write is still inside the sink
    // when the state is deleted.
    Log::removeSink(sinkId_);
    delete state_;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view text, LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    for (auto& l : state_->lines)
        if (l.level == level && l.text == text) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& l : state_->lines)
        if (l.text == text) ++n;
    return n;
}

bool LogCapture::anyContaining(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    for (auto& l : state_->lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace eng
