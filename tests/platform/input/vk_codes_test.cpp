/*
 * Checks the tables that connect SDL scancodes, the program's virtual-key codes and mouse buttons,
 * read through ScancodesForVk, VksForScancode, VkForMouseButton, IsMouseVk and KeyName. Each
 * key-table code must map to scancodes that map back to it and must have a name. Chosen physical
 * keys must land on the codes the tests expect. Each modifier needs an either-side code and two
 * side codes. Negative, too-large and mouse values must give empty or zero results.
 */
#include "platform/input/vk_codes.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Linear search; the lists these tests pass are short.
bool Contains(std::span<const int> list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Every code of the key-name table of the config screen.
std::vector<int> KeyTableCodes() {
    // Trace of the count: 24 listed codes + 10 + 12 + 10 + 26 from the four loops = 82.
    std::vector<int> codes = {27, 13, 16,  17,  32,  33,  34,  35,  36, 19, 45, 46,
                              8,  9,  106, 107, 109, 110, 111, 108, 37, 39, 38, 40};
    for (int c = 96; c <= 105; ++c) codes.push_back(c);
    for (int c = 112; c <= 123; ++c) codes.push_back(c);
    for (int c = 48; c <= 57; ++c) codes.push_back(c);
    for (int c = 65; c <= 90; ++c) codes.push_back(c);
    return codes;
}

TEST(VkCodes, EveryKeyTableCodeRoundTripsThroughItsScancodes) {
    const std::vector<int> codes = KeyTableCodes();
    ASSERT_EQ(codes.size(), 82u);  // the 83 rows less "None"
    for (int code : codes) {
        SCOPED_TRACE(code);
        std::span<const int> scancodes = plat::ScancodesForVk(code);
        ASSERT_FALSE(scancodes.empty());
        // The check runs from the scancode back, because one scancode can carry several codes,
        // such as a side-specific and an either-side one.
        for (int sc : scancodes) EXPECT_TRUE(Contains(plat::VksForScancode(sc), code)) << "scancode " << sc;
        EXPECT_FALSE(plat::KeyName(code).empty());
    }
}

TEST(VkCodes, PhysicalKeysLandOnTheExpectedCodes) {
    struct Case {
        int scancode;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_Z, 90},         {SDL_SCANCODE_KP_8, 104},  {SDL_SCANCODE_KP_ENTER, 108},
        {SDL_SCANCODE_RETURN, 13},    {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_F12, 123},
        {SDL_SCANCODE_0, 48},         {SDL_SCANCODE_9, 57},      {SDL_SCANCODE_KP_0, 96},
        {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_UP, 38},     {SDL_SCANCODE_PAUSE, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // The test checks only that the list contains the code, since a scancode may map to more
        // than one code.
        EXPECT_TRUE(Contains(plat::VksForScancode(c.scancode), c.vk));
    }
    // The numeric pad's Enter is its own key, not Enter.
    EXPECT_FALSE(Contains(plat::VksForScancode(SDL_SCANCODE_KP_ENTER), 13));
}

TEST(VkCodes, ModifiersAreEitherSideAndSideSpecific) {
    const struct {
        int either, left, right, leftSc, rightSc;
    } mods[] = {
        {0x10, 0xA0, 0xA1, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
        {0x11, 0xA2, 0xA3, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
        {0x12, 0xA4, 0xA5, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    };
    for (const auto& m : mods) {
        SCOPED_TRACE(m.either);
        EXPECT_TRUE(Contains(plat::ScancodesForVk(m.either), m.leftSc));
        EXPECT_TRUE(Contains(plat::ScancodesForVk(m.either), m.rightSc));
        EXPECT_TRUE(Contains(plat::VksForScancode(m.leftSc), m.either));
        EXPECT_TRUE(Contains(plat::VksForScancode(m.leftSc), m.left));
        // The left scancode reaches the either-side code and the left code but never the right
        // code.
        EXPECT_FALSE(Contains(plat::VksForScancode(m.leftSc), m.right));
        EXPECT_TRUE(Contains(plat::VksForScancode(m.rightSc), m.right));
    }
}

TEST(VkCodes, MouseButtonsAndOutOfRangeValues) {
    // SDL button numbers 1, 3 and 2 become codes 1, 2 and 4, so SDL's middle and right are swapped
    // here. The result 0 stands for no key, as for 0 and 99.
    EXPECT_EQ(plat::VkForMouseButton(1), 1);
    EXPECT_EQ(plat::VkForMouseButton(3), 2);
    EXPECT_EQ(plat::VkForMouseButton(2), 4);
    EXPECT_EQ(plat::VkForMouseButton(4), 5);
    EXPECT_EQ(plat::VkForMouseButton(5), 6);
    EXPECT_EQ(plat::VkForMouseButton(0), 0);
    EXPECT_EQ(plat::VkForMouseButton(99), 0);
    EXPECT_TRUE(plat::IsMouseVk(1) && plat::IsMouseVk(2) && plat::IsMouseVk(4));
    // Code 3 lies between the mouse codes but is not one of them.
    EXPECT_FALSE(plat::IsMouseVk(3));
    // Mouse codes have no scancodes.
    EXPECT_TRUE(plat::ScancodesForVk(1).empty());
    for (int bad : {-1, 256, 100000}) {
        EXPECT_TRUE(plat::ScancodesForVk(bad).empty());
        EXPECT_TRUE(plat::KeyName(bad).empty());
    }
    EXPECT_TRUE(plat::VksForScancode(-5).empty());
    EXPECT_TRUE(plat::VksForScancode(SDL_NUM_SCANCODES).empty());
    EXPECT_EQ(plat::KeyName(0x53), "S");
    EXPECT_EQ(plat::KeyName(0x74), "F5");
}

}  // namespace
