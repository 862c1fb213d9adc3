// What the log prints: text from outside cannot drive the terminal; sinks see it as written.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

TEST(Log, ControlCharactersArePrintedAsEscapesAndSinksKeepTheText) {
    struct Case {
        std::string in, shown;
    };
    const Case cases[] = {
        {"plain text: 1200 cash", "plain text: 1200 cash"},
        {"label:\nReceived: {\"a\": 1}\t", "label:\nReceived: {\"a\": 1}\t"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\r\x7f", "\\x0d\\x7f"},
        {"Überfall – ünïcode", "Überfall – ünïcode"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::Log::printable(c.in), c.shown) << c.in;

    eng::LogCapture capture;
    eng::Log::info("\x1b[31mred");
    EXPECT_TRUE(capture.containsInfo("\x1b[31mred"));
}

}  // namespace
