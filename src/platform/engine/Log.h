#pragma once
// Plain log lines at two levels. The game's own texts go through here exactly as written;
// tests install a capture to read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Lines are printed to stdout (info) and stderr (error) unless quiet, through printable():
    // a line can carry text from outside (a server's answer).
    static void setQuiet(bool quiet);
    // The text with control characters other than line breaks and tabs shown as \xNN, so that
    // no escape sequence reaches the terminal. Sinks get the text as written.
    static std::string printable(std::string_view text);

    // A sink sees every line, on whatever thread wrote it. Returns an id for removeSink.
    using Sink = std::function<void(const LogLine&)>;
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects every line written while it lives. Safe to use from several threads.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view text, LogLevel level) const;  // an exact whole line
    bool containsInfo(std::string_view text) const { return contains(text, LogLevel::Info); }
    bool containsError(std::string_view text) const { return contains(text, LogLevel::Error); }
    int count(std::string_view text) const;                      // exact whole lines, any level
    bool anyContaining(std::string_view fragment) const;         // a line containing the fragment
    void clear();

private:
    struct State;
    State* state_;
    int sinkId_;
};

}  // namespace eng
