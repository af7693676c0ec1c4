// VAR Config: the player settings read into and written from a character's local variables, clamped on
// write, with the language and window mode reached through the world's configuration host.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "device/kt_device.h"
#include "project/kt_script.h"
#include "runtime/runtime_test_util.h"
#include "runtime/script/cmd_var_config.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/script/hn_script_table.h"
#include "runtime/world/hn_config_host.h"
#include "runtime/world/hn_world.h"

namespace {

struct RecordingConfigHost : HN_CONFIG_HOST {
    std::vector<std::string> calls;
    void SetUiLanguage(int32_t index) override { calls.push_back("lang " + std::to_string(index)); }
    void ApplyWindowMode() override { calls.push_back("window"); }
};

struct VarConfigFixture : tess::test::RuntimeFixture {
    RecordingConfigHost host;
    HN_OBJECT* o = nullptr;
    // The vsync setting writes the global VSyncEnabled, so its value at construction is kept here
    // and put back by the destructor, which keeps the vsync test from leaking into later tests.
    int32_t savedVSync = VSyncEnabled;

    VarConfigFixture() {
        // With the recording host in place, language and window-mode writes show up in host.calls
        // instead of reaching a real window.
        world->ConfigHost = &host;
        // Four buttons make 0 to 3 the only valid button numbers, so the button test can use 4 as
        // the first rejected one.
        project->BTNNUM = 4;
        o = Spawn(Template(), 0, 0);
    }
    ~VarConfigFixture() { VSyncEnabled = savedVSync; }

    // Runs the command's enter phase on the runner of `o` (then its leave, which does nothing).
    HN_SCRIPT_RESULT Run(int32_t item, int32_t button, int32_t variable, int32_t write) {
        // PARAM holds, in order, the setting item, the button number for key and pad items, the
        // local variable number, and the write flag (nonzero copies the variable into the setting,
        // zero reads the setting into it).
        KT_SCRIPT_LOGIC cell;
        cell.PARAM[0] = item;
        cell.PARAM[1] = button;
        cell.PARAM[2] = variable;
        cell.PARAM[3] = write;
        HN_TASK task;
        task.Phase = PHASE_ENTER;
        const HN_SCRIPT_RESULT r = CmdVarConfig(o->Script, task, cell);
        task.Phase = PHASE_LEAVE;
        // Whatever the enter phase returned, the leave phase must still answer SCRIPT_NEXT.
        EXPECT_EQ(CmdVarConfig(o->Script, task, cell), SCRIPT_NEXT);
        return r;
    }
    int32_t Read(int32_t item, int32_t button = 0) {
        // The sentinel -12345 stays in the variable when a read is refused, which is how the later
        // tests spot ignored items and buttons.
        o->Locals[5] = -12345;
        EXPECT_EQ(Run(item, button, 5, 0), SCRIPT_NEXT);
        return o->Locals[5];
    }
    void Write(int32_t item, int32_t value, int32_t button = 0) {
        // Writes go through variable 6, apart from variable 5 used by Read, so a read never sees a
        // leftover write value.
        o->Locals[6] = value;
        EXPECT_EQ(Run(item, button, 6, 1), SCRIPT_NEXT);
    }
};

TEST(VarConfig, IsTheTableEntryOfVar10) {
    EXPECT_EQ(ScriptCommandTable[10][10], &CmdVarConfig);
}

TEST(VarConfig, WritesAreClampedToEachSettingsRangeAndReadBack) {
    struct Case {
        int32_t item, written, stored, read;
    };
    // stored: what the device field holds after the write; read: what a read then gives.
    const Case cases[] = {
        {CONFIG_LANG, 9, 1, 1},
        {CONFIG_LANG, -7, -1, -1},
        {CONFIG_LANG, 0, 0, 0},
        {CONFIG_VOLUME_BGM, 250, 100, 100},
        {CONFIG_VOLUME_BGM, -3, 0, 0},
        {CONFIG_VOLUME_SE, 55, 55, 55},
        {CONFIG_VOLUME_SE, INT32_MIN, 0, 0},
        {CONFIG_SIZE, -2, 0, 0},
        {CONFIG_SIZE, 9, 4, 4},
        {CONFIG_SIZE, 3, 3, 3},
        {CONFIG_FULL, 5, 1, 1},
        {CONFIG_FULL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VarConfigFixture f;
        f.Write(c.item, c.written);
        const KT_DEVICE& d = *f.device;
        // Items other than the four named ones fall through to Full, which holds only because each
        // case uses one of these five items.
        const int32_t stored = c.item == CONFIG_LANG         ? d.Lang
                               : c.item == CONFIG_VOLUME_BGM ? d.VolumeBgm
                               : c.item == CONFIG_VOLUME_SE  ? d.VolumeSe
                               : c.item == CONFIG_SIZE       ? d.Size
                                                             : d.Full;
        EXPECT_EQ(stored, c.stored) << "item " << c.item << " written " << c.written;
        EXPECT_EQ(f.Read(c.item), c.read) << "item " << c.item << " written " << c.written;
    }
}

// The fields are set past their ranges directly, skipping the write clamp, and each read still
// clamps: Lang to -1..1, volumes to 0..100, Size to 0..4 and Full to 0..1.
TEST(VarConfig, ReadsClampValuesThatCameFromElsewhere) {
    VarConfigFixture f;
    f.device->Lang = 40;
    f.device->VolumeBgm = 300;
    f.device->VolumeSe = -8;
    f.device->Size = 77;
    f.device->Full = 3;
    EXPECT_EQ(f.Read(CONFIG_LANG), 1);
    EXPECT_EQ(f.Read(CONFIG_VOLUME_BGM), 100);
    EXPECT_EQ(f.Read(CONFIG_VOLUME_SE), 0);
    EXPECT_EQ(f.Read(CONFIG_SIZE), 4);
    EXPECT_EQ(f.Read(CONFIG_FULL), 1);
}

TEST(VarConfig, LanguageWindowAndOrientationWritesGoThroughTheHost) {
    VarConfigFixture f;
    f.Write(CONFIG_LANG, 9);
    f.Write(CONFIG_SIZE, 2);
    f.Write(CONFIG_FULL, 5);
    f.Write(CONFIG_PORTRAIT, 7);
    f.Write(CONFIG_VOLUME_SE, 20);
    // The language write reaches the host with its clamped index (9 becomes 1). Size, full and
    // portrait writes each apply the window mode once, and the volume write makes no call.
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"lang 1", "window", "window", "window"}));
    EXPECT_TRUE(f.project->PORTRAIT);
    EXPECT_EQ(f.Read(CONFIG_PORTRAIT), 1);
    f.Write(CONFIG_PORTRAIT, 0);
    EXPECT_FALSE(f.project->PORTRAIT);

    // Without a host the settings still change.
    f.world->ConfigHost = nullptr;
    // With ConfigHost null the write skips the host but still stores into the device.
    f.Write(CONFIG_LANG, 0);
    EXPECT_EQ(f.device->Lang, 0);
}

TEST(VarConfig, VsyncWritesTheTimerAndTheSwitch) {
    VarConfigFixture f;
    // Any nonzero value counts as on, and the device Timer holds the opposite: 0 while vsync is
    // on, 1 while it is off.
    f.Write(CONFIG_VSYNC, 3);
    EXPECT_EQ(f.device->Timer, 0);
    EXPECT_EQ(VSyncEnabled, 1);
    EXPECT_EQ(f.Read(CONFIG_VSYNC), 1);
    f.Write(CONFIG_VSYNC, 0);
    EXPECT_EQ(f.device->Timer, 1);
    EXPECT_EQ(VSyncEnabled, 0);
    EXPECT_EQ(f.Read(CONFIG_VSYNC), 0);
}

TEST(VarConfig, ButtonsOutsideBtnnumAndTheDevicesSixteenReadAndWriteNothing) {
    VarConfigFixture f;
    // Pad writes clamp to 0..18, so 40 is stored as 18 and -1 below as 0.
    f.Write(CONFIG_PAD, 40, 2);  // pad codes end at 18
    EXPECT_EQ(f.device->PadButton[2], 18);
    f.Write(CONFIG_PAD, -1, 1);
    EXPECT_EQ(f.device->PadButton[1], 0);
    f.Write(CONFIG_KEY, 0x5A, 3);
    EXPECT_EQ(f.device->Key[3], 0x5A);
    EXPECT_EQ(f.Read(CONFIG_KEY, 3), 0x5A);
    f.Write(CONFIG_KEY, 100000, 0);  // virtual-key codes end at 255
    EXPECT_EQ(f.device->Key[0], 255);

    const auto before = f.device->Key;
    // 4 is past BTNNUM, 16 is past the device's sixteen buttons, and the negative and largest
    // values fail both limits. Neither the key writes nor the pad writes may land anywhere.
    for (int32_t button : {4, 15, 16, -1, INT32_MAX}) {
        f.Write(CONFIG_KEY, 0x41, button);
        f.Write(CONFIG_PAD, 3, button);
        EXPECT_EQ(f.Read(CONFIG_KEY, button), -12345) << button;
        EXPECT_EQ(f.Read(CONFIG_PAD, button), -12345) << button;
    }
    EXPECT_EQ(f.device->Key, before);

    // BTNNUM beyond the device's sixteen buttons is held at sixteen.
    f.project->BTNNUM = 1000;
    f.Write(CONFIG_KEY, 0x42, 15);
    EXPECT_EQ(f.device->Key[15], 0x42);
    f.Write(CONFIG_KEY, 0x42, 16);
    EXPECT_EQ(f.Read(CONFIG_KEY, 16), -12345);
}

TEST(VarConfig, BadVariablesAndItemsDoNothing) {
    VarConfigFixture f;
    f.device->VolumeSe = 33;
    // Variable numbers outside 0 to 63 are refused for reads and writes alike, so VolumeSe keeps
    // 33.
    for (int32_t variable : {-1, 64, INT32_MIN}) {
        EXPECT_EQ(f.Run(CONFIG_VOLUME_SE, 0, variable, 0), SCRIPT_NEXT);
        EXPECT_EQ(f.Run(CONFIG_VOLUME_SE, 0, variable, 1), SCRIPT_NEXT);
    }
    EXPECT_EQ(f.device->VolumeSe, 33);
    EXPECT_EQ(f.Read(9), -12345);
    EXPECT_EQ(f.Read(-1), -12345);
    // Item 9 is unknown, so its write reaches neither a device field nor the host.
    f.Write(9, 1);
    EXPECT_TRUE(f.host.calls.empty());
}

}  // namespace
