// Saves that fail: score.bin, a replay and an F12 screenshot, each through the function the game calls,
// in a save folder that refuses them in the ways players meet. Each failing save logs one line naming its
// file and the system's reason, and every file already on disk stays byte for byte as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "gamewindow/game_screenshot.h"
#include "platform/window/system.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "support/file_bytes.h"
#include "support/gl_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

// Every regular file under `root` (links not followed) with its bytes.
Files RegularFiles(const fs::path& root) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().string()] = testsupport::ReadBytes(entry.path().string());
    return files;
}

// Lets the owner read, write and enter everything again, so the files can be compared and removed.
void OwnerMayDoAll(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

// The log of one save: nothing when it was saved, else exactly one line naming the file with the reason.
void ExpectSaveLine(const testsupport::LogCapture& log, const char* reason, const std::string& file,
                    const std::string& what) {
    if (reason == nullptr) {
        EXPECT_TRUE(log.lines.empty()) << what << ": " << (log.lines.empty() ? "" : log.lines[0]);
        return;
    }
    ASSERT_EQ(log.lines.size(), 1u) << what;
    EXPECT_NE(log.lines[0].find(file), std::string::npos) << what << ": " << log.lines[0];
    EXPECT_NE(log.lines[0].find(reason), std::string::npos) << what << ": " << log.lines[0];
}

constexpr plat::DateTime kShotTime{2026, 3, 7, 9, 5, 4, 129};
constexpr const char* kShotName = "2026-03-07-090504-12.png";

struct SaveFailureCase {
    const char* name;
    bool asRootToo;  // false: root may write anyway, so the case runs only for other users
    // Makes the situation around the save folder `save` (beside it: a regular file "plain") and returns
    // the save folder the game then names.
    std::function<fs::path(const fs::path& save)> arrange;
    // Then, once the files on disk are noted: what under `save` loses its permissions ("" for none).
    const char* lock;
    fs::perms lockedPerms;
    // The reason in each line; null when nothing is logged (load) or the file is saved.
    const char* loadReason;
    const char* scoreReason;
    const char* replayReason;
    const char* shotReason;
};

TEST(SaveFailures, EachFailedSaveSaysWhyAndLeavesTheOldFilesAsTheyWere) {
    plat::System* system = tess::test::GlSystem();
    ASSERT_NE(system, nullptr) << tess::test::GlSystemError();
    const bool root = ::geteuid() == 0;
    const char* denied = "Permission denied";
    const char* notFolder = "Not a directory";
    const char* isFolder = "Is a directory";
    const char* full = "No space left on device";
    const char* keptScore = "could not be read";
    const auto same = [](const fs::path& save) { return save; };
    const auto none = fs::perms::none;
    const std::vector<SaveFailureCase> cases = {
        {"a folder without write permission", false, same, ".", fs::perms::owner_read | fs::perms::owner_exec,
         nullptr, denied, denied, denied},
        {"a file in the folder's place", true,
         [](const fs::path& save) { return save.parent_path() / "plain"; }, "", none, nullptr, notFolder,
         notFolder, notFolder},
        {"a path under a file", true,
         [](const fs::path& save) { return save.parent_path() / "plain" / "savedata"; }, "", none, nullptr,
         notFolder, notFolder, notFolder},
        {"folders in the way of the temporary files", true,
         [](const fs::path& save) {
             for (const std::string name : {"score.bin", "replay01.bin", kShotName})
                 fs::create_directory(save / (name + ".tmp"));
             return save;
         },
         "", none, nullptr, isFolder, isFolder, isFolder},
        {"a full disk", true,
         [](const fs::path& save) {
             for (const std::string name : {"score.bin", "replay01.bin", kShotName})
                 fs::create_symlink("/dev/full", save / (name + ".tmp"));
             return save;
         },
         "", none, nullptr, full, full, full},
        {"score.bin is a folder", true,
         [](const fs::path& save) {
             fs::remove(save / "score.bin");
             fs::create_directory(save / "score.bin");
             testsupport::WriteBytes((save / "score.bin" / "inside").string(), {7});
             return save;
         },
         "", none, isFolder, keptScore, nullptr, nullptr},
        {"score.bin without read permission", false, same, "score.bin", none, denied, keptScore, nullptr,
         nullptr},
    };
    for (const SaveFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && !c.asRootToo) continue;  // root writes and reads through permissions
        if (!fs::exists("/dev/full") && std::string(c.name) == "a full disk") continue;
        const testsupport::TempDir dir;
        tess::test::RuntimeFixture f;
        HN_SCORE& score = *f.world->Score;
        HN_REPLAY& replay = *f.world->Replay;
        const fs::path save = dir.Path / "savedata";
        f.project->SAVEFOLDER = save.string();
        // What is on disk before: a ranking with a record, a replay, a file beside the folder.
        score.SetDefaults();
        score.Entry(0, 0).SCORE = 777777;
        score.Save();
        ASSERT_TRUE(replay.SaveReplay(0, 0, save.string()));
        testsupport::WriteBytes((dir.Path / "plain").string(), {1, 2, 3});
        const std::string folder = c.arrange(save).string();
        f.project->SAVEFOLDER = folder;
        Files expected = RegularFiles(dir.Path);
        ASSERT_GE(expected.size(), 2u);
        if (*c.lock != '\0') fs::permissions(save / c.lock, c.lockedPerms);
        {
            testsupport::LogCapture log;
            score.Load();
            ExpectSaveLine(log, c.loadReason, score.Path(), "load");
            if (c.loadReason != nullptr) {
                EXPECT_EQ(score.Entry(0, 0).SCORE, 10000);
            }
        }
        {
            testsupport::LogCapture log;
            score.Save();
            ExpectSaveLine(log, c.scoreReason, score.Path(), "score");
        }
        const std::string replayPath = HN_REPLAY::ReplayPath(1, folder);
        {
            testsupport::LogCapture log;
            EXPECT_EQ(replay.SaveReplay(1, 0, folder), c.replayReason == nullptr);
            ExpectSaveLine(log, c.replayReason, replayPath, "replay");
        }
        const std::string shotPath = GAME_SCREENSHOT().NextPath(folder, kShotTime);
        {
            testsupport::LogCapture log;
            GAME_SCREENSHOT shot;
            if (!shot.Request(*system, folder, kShotTime).empty()) {
                ASSERT_TRUE(system->Update());
            }
            ExpectSaveLine(log, c.shotReason, shotPath, "screenshot");
        }

        OwnerMayDoAll(dir.Path);
        const Files after = RegularFiles(dir.Path);
        for (const auto& [file, wasSaved] : {std::pair{replayPath, c.replayReason == nullptr},
                                             std::pair{shotPath, c.shotReason == nullptr}}) {
            EXPECT_EQ(after.count(file), wasSaved ? 1u : 0u) << file;
            if (wasSaved && after.count(file) != 0) expected[file] = after.at(file);
        }
        // Nothing else appeared, went or changed: no temporary file left over, no old file touched.
        EXPECT_EQ(after, expected);
    }
}

}  // namespace
