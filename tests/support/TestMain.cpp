// Test main: log lines stay quiet unless HUNT_VERBOSE is set, so a failing test's own output stands out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("HUNT_VERBOSE")) eng::Log::setQuiet(true);
    return RUN_ALL_TESTS();
}
