// The formatter for texts from game data: the integer conversions it understands, and everything else
// printed as it stands without taking an argument.
#include "data/safe_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* format;
    std::vector<int32_t> args;
    const char* expected;
};

TEST(SafeFormat, Table) {
    const Case cases[] = {
        // The texts the game ships with.
        {"CONTINUE? %d", {3}, "CONTINUE? 3"},
        {"%02d", {7}, "07"},
        {"%02d", {10}, "10"},
        {"%02d", {-5}, "-5"},
        {"SCORE %08d", {1234}, "SCORE 00001234"},
        // Flags, width, precision.
        {"[%5d|%-5d|%+d|% d|%05d]", {42, 42, 42, 42, -42}, "[   42|42   |+42| 42|-0042]"},
        {"%.3d|%8.3d|%.0d|%i", {7, -7, 0, -2147483647 - 1}, "007|    -007||-2147483648"},
        {"%x %X %o %u %#x %#X %#o %#x",
         {255, 255, 8, -1, 255, 255, 8, 0},
         "ff FF 10 4294967295 0xff 0XFF 010 0"},
        {"%c%c|%3c|%-3c|", {65, 66, 67, 68}, "AB|  C|D  |"},
        // Length modifiers read the integer argument the way they name.
        {"%hd %hhd %hu %hhx %ld %lld %lu",
         {70000, 200, -1, 0x1FF, -1, -2, -1},
         "4464 -56 65535 ff -1 -2 18446744073709551615"},
        {"100%%", {}, "100%"},
        // Anything else is printed literally and takes no argument.
        {"%s%d", {5}, "%s5"},
        {"%n%d", {5}, "%n5"},
        {"%5s|%p|%f|%e|%g|%a|%ls|%S", {1}, "%5s|%p|%f|%e|%g|%a|%ls|%S"},
        {"%*d|%.*d", {3, 4}, "%*d|%.*d"},
        {"%1$d", {9}, "%1$d"},
        {"%zd|%jd|%td|%qd|%Lf|%hhh", {1}, "%zd|%jd|%td|%qd|%Lf|%hhh"},
        {"100%", {1}, "100%"},
        {"%", {}, "%"},
        {"%-", {1}, "%-"},
        {"%5", {1}, "%5"},
        // A conversion with no argument left is printed as it stands.
        {"%d %d %d", {1}, "1 %d %d"},
        {"%d", {}, "%d"},
        {"", {1}, ""},
        // Bytes outside ASCII pass through untouched.
        {"\xE3\x81\x82%d",
         {1},
         "\xE3\x81\x82"
         "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeFormat(c.format, c.args), c.expected) << '"' << c.format << '"';
    }
}

TEST(SafeFormat, OutputIsCutAndWidthsAreBounded) {
    EXPECT_EQ(SafeFormat("abcdef", {}, 3), "abc");
    EXPECT_EQ(SafeFormat("%d", {123456}, 4), "1234");
    EXPECT_EQ(SafeFormat("%d", {1}, 0), "");
    // A width or precision far beyond the limit neither allocates it nor overflows while it is read.
    EXPECT_EQ(SafeFormat("%99999999999999999999d", {1}).size(), 1023u);
    EXPECT_EQ(SafeFormat("%.99999999999999999999d", {1}, 10), "0000000001");
    EXPECT_EQ(SafeFormat("%2000d", {1}, 1500).size(), 1500u);
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "%d";
    const std::vector<int32_t> args(3000, 7);
    EXPECT_EQ(SafeFormat(many, args), std::string(1023, '7'));
}

}  // namespace
