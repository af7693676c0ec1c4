// The demo programs' command line: the options read, and every malformed line refused (the program then
// prints its usage and exits with 2) rather than run with a half-read option.
#include "demo_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<DemoOptions> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "demo");
    return ParseDemoOptions(static_cast<int>(args.size()), args.data());
}

TEST(DemoWindow, ReadsTheOptions) {
    const std::optional<DemoOptions> none = Parse({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->headless);
    EXPECT_EQ(none->frames, -1);
    EXPECT_EQ(none->shot, "");
    const std::optional<DemoOptions> all = Parse({"--shot", "a.png", "--frames", "1000000", "--headless"});
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->headless);
    EXPECT_EQ(all->frames, 1000000);
    EXPECT_EQ(all->shot, "a.png");
}

TEST(DemoWindow, RefusesMalformedCommandLines) {
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "1000001"},
        {"--frames", "12x"},
        {"--frames", ""},
        {"--frames", "99999999999999999999"},
        {"--shot"},
        {"--headless", "-x"},
        {"headless"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const char* a : args) line += std::string(a) + " ";
        EXPECT_FALSE(Parse(args)) << line;
    }
}

}  // namespace
