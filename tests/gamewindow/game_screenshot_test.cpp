// Screenshot names: the date and time to the hundredth of a second, in the save folder ("." when empty),
// with a counter for shots that would get the same name.
#include "gamewindow/game_screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/saves/hn_save_path.h"
#include "support/names_any_case.h"
#include "support/temp_dir.h"

namespace {

TEST(GameScreenshot, NamesByDateAndTimeAndNeverTwice) {
    GAME_SCREENSHOT shot;
    plat::DateTime t{2026, 3, 7, 9, 5, 4, 129};
    EXPECT_EQ(shot.NextPath("savedata", t), "savedata/2026-03-07-090504-12.png");
    EXPECT_EQ(shot.NextPath("savedata", t), "savedata/2026-03-07-090504-12-2.png");
    t.millisecond = 125;  // the same hundredth
    EXPECT_EQ(shot.NextPath("savedata", t), "savedata/2026-03-07-090504-12-3.png");
    t.millisecond = 130;
    EXPECT_EQ(shot.NextPath("", t), "./2026-03-07-090504-13.png");
    t.hour = 23;
    EXPECT_EQ(shot.NextPath("a/b", t), "a/b/2026-03-07-230504-13.png");
    // A folder too long for a path gives no name at all rather than a cut one.
    EXPECT_EQ(shot.NextPath(std::string(400, 'x'), t), "");
}

// Screenshots go to the one save folder that scores and replays use: the project's SAVEFOLDER found in
// any letter case, with a Windows backslash as a separator, never a second folder beside it.
TEST(GameScreenshot, GoesToTheSaveFolderScoresAndReplaysUse) {
    const testsupport::TempDir dir;
    std::filesystem::create_directories(dir.Path / "Save" / "SHOTS");
    const std::string folder = SaveFolderName(dir.Path.string() + "/save\\shots");
    GAME_SCREENSHOT shot;
    const plat::DateTime t{2026, 3, 7, 9, 5, 4, 129};
    EXPECT_EQ(shot.NextPath(folder, t), (dir.Path / "Save" / "SHOTS" / "2026-03-07-090504-12.png").string());
    EXPECT_TRUE(EnsureSaveFolder(folder));
    EXPECT_EQ(testsupport::NamesAnyCase(dir.Path, "save"), std::vector<std::string>{"Save"});
    EXPECT_EQ(testsupport::NamesAnyCase(dir.Path / "Save", "shots"), std::vector<std::string>{"SHOTS"});
}

}  // namespace
