/*
 * Checks the debug output helpers through a fixture that swaps in a sink appending to Seen and
 * restores the returned previous sink in TearDown, so each test reads exactly what DebugPrintf and
 * ASSERT sent.
 */
#include "data/debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Previous = SetDebugSink([this](const char* text) { Seen += text; });
    }
    void TearDown() override { SetDebugSink(Previous); }

    DebugSink Previous;
    std::string Seen;
};

TEST_F(DebugOutputTest, FormatsIntoTheSinkAndCutsAfter1023Characters) {
    DebugPrintf("value %d and %s\n", 42, "text");
    EXPECT_EQ(Seen, "value 42 and text\n");

    Seen.clear();
    const std::string longText(3000, 'q');
    DebugPrintf("%s", longText.c_str());
    EXPECT_EQ(Seen, std::string(1023, 'q'));
}

TEST_F(DebugOutputTest, FailedAssertReportsFileLineAndExpressionAndContinues) {
    int passes = 0;
    ASSERT(1 + 1 == 2);
    EXPECT_TRUE(Seen.empty());
    // The ASSERT sits on the next line, so the expected report is built from __LINE__ + 1.
    const int line = __LINE__ + 1;
    ASSERT(passes == 7);
    ++passes;
    EXPECT_EQ(passes, 1);  // execution continued
    EXPECT_EQ(Seen, "\n" + std::string(__FILE__) + "(" + std::to_string(line) + "): ASSERT( passes == 7 )\n");
}

TEST_F(DebugOutputTest, SetSinkReturnsThePreviousOne) {
    std::string other;
    DebugSink mine = SetDebugSink([&](const char* text) { other += text; });
    DebugPrintf("x");
    EXPECT_EQ(other, "x");
    EXPECT_TRUE(Seen.empty());
    // mine holds the fixture's appender, returned when the other sink went in.
    SetDebugSink(mine);  // back to the fixture's sink
    DebugPrintf("y");
    EXPECT_EQ(Seen, "y");
}

}  // namespace
