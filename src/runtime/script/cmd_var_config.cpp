// VAR Config (category 10): the player settings that the config screen edits, read into and written from
// the character's local variables. Writes are clamped to each setting's range, so what a script stores
// is what the config screen shows and what score.bin saves.
#include "runtime/script/cmd_var_config.h"

#include <algorithm>

#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_config_host.h"
#include "runtime/world/hn_world.h"

namespace {

// Highest key code a script may store in a key binding; anything above it is pulled down to 255.
constexpr int32_t kMaxKeyCode = 255;
// Window scale range used both when reading and when writing, so a stored scale of 7 reads back as
// 4.
constexpr int32_t kMaxWindowScale = 4;

// The program buttons a script may address: the project's BTNNUM, at most the device's sixteen.
bool ButtonInRange(const HN_WORLD& world, int32_t button) {
    // BTNNUM is first held to 0..kButtons. Without a project the count is 0, so every pad and key
    // read fails and every pad and key write is ignored.
    const int32_t count =
        world.Project != nullptr ? std::clamp(world.Project->BTNNUM, 0, KT_DEVICE_SETTINGS::kButtons) : 0;
    return button >= 0 && button < count;
}

// Any non-zero value becomes 1. For example, 5 and -1 both become 1.
int32_t OnOff(int32_t value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

bool VarConfigRead(HN_WORLD& world, int32_t item, int32_t button, int32_t& value) {
    const KT_DEVICE& device = world.Device();
    switch (item) {
        case CONFIG_PAD:
        case CONFIG_KEY:
            if (!ButtonInRange(world, button)) return false;
            value = item == CONFIG_PAD ? device.PadButton[static_cast<size_t>(button)]
                                       : device.Key[static_cast<size_t>(button)];
            return true;
        case CONFIG_LANG:
            // Reads are clamped as well as writes, so an out-of-range stored setting reads as the
            // nearest bound. For example, a language of 3 reads as 1.
            value = std::clamp(device.Lang, -1, 1);
            return true;
        case CONFIG_VOLUME_BGM:
            value = std::clamp(device.VolumeBgm, 0, 100);
            return true;
        case CONFIG_VOLUME_SE:
            value = std::clamp(device.VolumeSe, 0, 100);
            return true;
        case CONFIG_SIZE:
            value = std::clamp(device.Size, 0, kMaxWindowScale);
            return true;
        case CONFIG_FULL:
            value = OnOff(device.Full);
            return true;
        case CONFIG_VSYNC:
            // The vsync switch is the inverse of device.Timer: a Timer of 0 reads as vsync on (1).
            value = device.Timer == 0 ? 1 : 0;
            return true;
        case CONFIG_PORTRAIT:
            // Unlike the other items, this one is held by the project and not the device, so it
            // fails without a project.
            if (world.Project == nullptr) return false;
            value = world.Project->PORTRAIT ? 1 : 0;
            return true;
        default:
            return false;
    }
}

// Each case stores the clamped value in the device (or project) first, so any apply call that
// follows runs after the new value is in place.
void VarConfigWrite(HN_WORLD& world, int32_t item, int32_t button, int32_t value) {
    KT_DEVICE& device = world.Device();
    HN_CONFIG_HOST* host = world.ConfigHost;
    switch (item) {
        case CONFIG_PAD:
            if (ButtonInRange(world, button))
                device.PadButton[static_cast<size_t>(button)] = std::clamp(value, 0, kPadCodeCount - 1);
            break;
        case CONFIG_KEY:
            if (ButtonInRange(world, button))
                device.Key[static_cast<size_t>(button)] = std::clamp(value, 0, kMaxKeyCode);
            break;
        case CONFIG_LANG:
            device.Lang = std::clamp(value, -1, 1);
            if (host != nullptr) host->SetUiLanguage(device.Lang);
            break;
        case CONFIG_VOLUME_BGM:
            device.VolumeBgm = std::clamp(value, 0, 100);
            // The music volume is applied first, then paused music is resumed.
            world.ApplyMusicVolume();
            world.ResumeMusic();
            break;
        case CONFIG_VOLUME_SE:
            device.VolumeSe = std::clamp(value, 0, 100);
            break;
        case CONFIG_SIZE:
            device.Size = std::clamp(value, 0, kMaxWindowScale);
            if (host != nullptr) host->ApplyWindowMode();
            break;
        case CONFIG_FULL:
            device.Full = OnOff(value);
            if (host != nullptr) host->ApplyWindowMode();
            break;
        case CONFIG_VSYNC:
            // Timer and VSyncEnabled are set as opposites. For example, value 5 gives Timer 0 and
            // VSyncEnabled 1; value 0 gives Timer 1 and VSyncEnabled 0.
            device.Timer = value == 0 ? 1 : 0;
            VSyncEnabled = OnOff(value);
            break;
        case CONFIG_PORTRAIT:
            if (world.Project == nullptr) break;
            // This writes the project's flag, so it changes the project's orientation for the
            // whole run and not a device setting.
            world.Project->PORTRAIT = value != 0;
            if (host != nullptr) host->ApplyWindowMode();
            break;
        default:
            break;
    }
}

// PARAM000 setting, PARAM001 button, PARAM002 local variable, PARAM003 0 read / other write. Everything
// happens on enter; a variable outside 0-63 reads and writes nothing.
HN_SCRIPT_RESULT CmdVarConfig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    // The setting is read or written on enter only; the run phase just waits by the cell's WAIT
    // like any instant command.
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr || runner.pWorld == nullptr)
        return SCRIPT_NEXT;
    int32_t* variable = CtrlLocal(*runner.pObject, cell.PARAM[2]);
    if (variable == nullptr) return SCRIPT_NEXT;
    // The read's false result is ignored: for an unknown item or a button out of range, the
    // variable keeps its old value.
    if (cell.PARAM[3] == 0)
        VarConfigRead(*runner.pWorld, cell.PARAM[0], cell.PARAM[1], *variable);
    else
        VarConfigWrite(*runner.pWorld, cell.PARAM[0], cell.PARAM[1], *variable);
    return SCRIPT_NEXT;
}
