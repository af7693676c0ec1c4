/*
 * Fills the device settings from CONFIG.INI, with each key falling back to a default, then derives
 * the frame values. Two free functions lay the project and saved-settings layers over such a base,
 * and later layers overwrite earlier ones. Shutdown releases the owned render targets and the
 * sound device, and the destructor also runs it.
 */
#include "device/kt_device.h"

#include <filesystem>
#include <string>

#include "device/ini_reader.h"
#include "platform/audio/audio_device.h"
#include "platform/render/render_texture.h"
#include "platform/system/any_case_path.h"

int32_t VSyncEnabled = 1;

KT_DEVICE Device;

namespace {

// CONFIG.INI gives 9999 for a missing key; a key whose value is 9999 counts as missing too.
constexpr int32_t kMissing = 9999;

int32_t ReadOr(const INI_READER& ini, const char* section, const char* key, int32_t fallback) {
    // Asking GetInt for kMissing makes an absent key, an empty value and a literal 9999 all take
    // the fallback; a non-numeric value such as "abc" reads as 0 instead.
    int32_t v = ini.GetInt(section, key, kMissing);
    return v == kMissing ? fallback : v;
}

}  // namespace

KT_DEVICE::KT_DEVICE() = default;

KT_DEVICE::~KT_DEVICE() {
    Shutdown();
}

void KT_DEVICE::ReadConfig() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    // If the current directory cannot be read, the bare name is opened relative to it.
    const std::string folder = ec ? std::string() : dir.string();
    const std::string name = plat::FindNameAnyCase(folder, "CONFIG.INI").value_or("CONFIG.INI");
    ReadConfig(INI_READER::FromFile(folder.empty() ? name : (dir / name).string()));
}

void KT_DEVICE::ReadConfig(const INI_READER& ini) {
    static constexpr const char* kKeySection = "KEYCONFIG";
    static constexpr int32_t kButtonDefaults[10] = {90, 88, 67, 86, 65, 83, 32, 9, 16, 17};
    // Only buttons 0-9 and pad buttons 0-11 are read here; later slots keep the values they held.
    for (int i = 0; i < 10; ++i) {
        std::string key = "BUTTON" + std::to_string(i);
        Key[i] = ReadOr(ini, kKeySection, key.c_str(), kButtonDefaults[i]);
    }
    KeyExchange = ReadOr(ini, kKeySection, "EXCHANGE", 13);
    KeyExit = ReadOr(ini, kKeySection, "EXIT", 27);
    KeyDir[0] = ReadOr(ini, kKeySection, "DIRU", 104);
    KeyDir[1] = ReadOr(ini, kKeySection, "DIRD", 98);
    KeyDir[2] = ReadOr(ini, kKeySection, "DIRL", 100);
    KeyDir[3] = ReadOr(ini, kKeySection, "DIRR", 102);
    KeyDir2[0] = ReadOr(ini, kKeySection, "DIRU2", 73);
    KeyDir2[1] = ReadOr(ini, kKeySection, "DIRD2", 74);
    KeyDir2[2] = ReadOr(ini, kKeySection, "DIRL2", 75);
    KeyDir2[3] = ReadOr(ini, kKeySection, "DIRR2", 76);
    for (int i = 0; i < 12; ++i) {
        std::string key = "BUTTON" + std::to_string(i);
        // Pad button i defaults to pad code i + 1.
        PadButton[i] = ReadOr(ini, "PADCONFIG", key.c_str(), i + 1);
    }
    Full = ReadOr(ini, "SCREEN", "FULL", 0);
    Timer = ReadOr(ini, "SCREEN", "TIMER", 1);
    Skip = ReadOr(ini, "SCREEN", "SKIP", 0);
    Filter = ReadOr(ini, "SCREEN", "FILTER", 0);
    Size = ReadOr(ini, "SCREEN", "SIZE", 0);
    MsaaType = ReadOr(ini, "SCREEN", "MSAA_TYPE", 0);
    MsaaQuality = ReadOr(ini, "SCREEN", "MSAA_QUALITY", 0);
    VolumeBgm = ReadOr(ini, "SOUND", "VOLUMEBGM", 50);
    VolumeSe = ReadOr(ini, "SOUND", "VOLUMESE", 50);
    Lang = ReadOr(ini, "GENERAL", "LANG", -1);
    ButtonEnabled.fill(1);

    // Any skip outside 1..3, for example 5 or -1, means no skip.
    if (Skip < 1 || Skip > 3) Skip = 0;
    // VSyncEnabled follows Timer as read, before the skip rule below may force Timer to 1.
    VSyncEnabled = Timer == 0 ? 1 : 0;
    GameSpeed = 1;
    ReplaySpeed = 1;
    FrameStep = Skip + 1;
    // Frame skip draws fewer frames than it steps, which only makes sense without vsync; the vsync switch
    // itself is set again at start step 14.
    if (Skip >= 1) Timer = 1;
}

void ApplySettingsLayer(KT_DEVICE_SETTINGS& settings, const KT_SETTINGS_LAYER& layer) {
    settings.Key = layer.Key;
    settings.PadButton = layer.PadButton;
    if (layer.HasButtonEnabled) settings.ButtonEnabled = layer.ButtonEnabled;
    // A layer always overwrites Timer, Full, Size, the keys, the pad buttons and the volumes; only
    // the enabled flags and the language are optional.
    settings.Timer = layer.VSync ? 0 : 1;
    settings.Full = layer.Full;
    settings.Size = layer.Size;
    settings.VolumeBgm = layer.VolumeBgm;
    settings.VolumeSe = layer.VolumeSe;
    if (layer.HasLang) settings.Lang = layer.Lang;
}

KT_DEVICE_SETTINGS ComposeSettings(const KT_DEVICE_SETTINGS& config, const KT_SETTINGS_LAYER* project,
                                   const KT_SETTINGS_LAYER* saved) {
    KT_DEVICE_SETTINGS result = config;
    if (project != nullptr) ApplySettingsLayer(result, *project);
    // score.bin's layer is applied last, so its values win over the project's.
    if (saved != nullptr) ApplySettingsLayer(result, *saved);
    return result;
}

void KT_DEVICE::Shutdown() {
    bInputEnabled = 0;
    pRenderTarget.reset();
    pRenderTargetPrev.reset();
    pGameScreen.reset();
    pDirectSound.reset();
    pTexture = nullptr;
}

std::unique_ptr<plat::RenderTexture> CreateGameRenderTexture(int32_t width, int32_t height) {
    // For example, 8192 x 1 is accepted, while 0 x 600 or 8193 x 600 gives null.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    return std::make_unique<plat::RenderTexture>(width, height, plat::ColorF(0, 0, 0, 1));
}
