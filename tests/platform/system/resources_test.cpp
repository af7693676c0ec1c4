/*
 * Compares the built-in resource table with the files of the source tree's resources folder, and
 * checks its answers for missing names and for names added only for a scope. HasResource,
 * FindResource and ResourceNames are checked together. A name reported present must give the same
 * bytes, and the number of listed names must equal the number of files compared.
 */
#include "platform/system/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Every file of the source tree's resources folder is built in under its relative name, with the
// same bytes.
TEST(Resources, EveryFileOfTheResourcesFolderIsBuiltIn) {
    // The tests folder from the environment, else from this source file's own path.
    const char* testData = std::getenv("TESS_TEST_DATA");
    // Two parent_path steps up from this file's path, and the resources folder is then looked for
    // beside that folder.
    const fs::path tests = testData ? fs::path(testData) : fs::path(__FILE__).parent_path().parent_path();
    const fs::path root = tests / ".." / "resources";
    // If that folder is absent the test is skipped, not failed. A missing resources folder inside
    // it instead leaves checked at 0.
    if (!fs::is_directory(tests)) GTEST_SKIP() << "the source tree is not at " << tests;
    int checked = 0;
    if (fs::is_directory(root)) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            // Hidden files, and anything under a hidden folder, are not compared and do not count
            // towards checked.
            if (name.starts_with(".") || name.find("/.") != std::string::npos) continue;
            SCOPED_TRACE(name);
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            ASSERT_TRUE(plat::HasResource(name));
            const auto found = plat::FindResource(name);
            ASSERT_EQ(found.size(), bytes.size());
            EXPECT_TRUE(
                std::equal(found.begin(), found.end(), reinterpret_cast<const uint8_t*>(bytes.data())));
            ++checked;
        }
    }
    // This makes the match two-way: a built-in name with no file on disk would make the sizes
    // differ.
    EXPECT_EQ(size_t(checked), plat::ResourceNames().size());
}

TEST(Resources, MissingNamesGiveNothing) {
    EXPECT_FALSE(plat::HasResource("no/such/file.png"));
    EXPECT_TRUE(plat::FindResource("no/such/file.png").empty());
    EXPECT_FALSE(plat::HasResource(""));
}

TEST(Resources, ScopedResourceAddsAndRemovesAName) {
    {
        // A scoped resource is visible through all three lookups while it is in scope.
        plat::ScopedResource res("strres/test-only.json", std::string_view("{\"A\":{\"B\":\"c\",},}"));
        ASSERT_TRUE(plat::HasResource("strres/test-only.json"));
        const auto bytes = plat::FindResource("strres/test-only.json");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{\"A\":{\"B\":\"c\",},}");
        const auto names = plat::ResourceNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "strres/test-only.json"), names.end());

        // An empty resource still exists. HasResource is true even though FindResource gives no
        // bytes, unlike a missing name.
        plat::ScopedResource empty("empty.bin", std::vector<uint8_t>{});
        EXPECT_TRUE(plat::HasResource("empty.bin"));
        EXPECT_TRUE(plat::FindResource("empty.bin").empty());
    }
    // Leaving the block destroys both ScopedResources, which removes their names.
    EXPECT_FALSE(plat::HasResource("strres/test-only.json"));
    EXPECT_FALSE(plat::HasResource("empty.bin"));
}

}  // namespace
