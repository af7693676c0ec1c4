// CONFIG.INI, the three settings layers, and the key and pad name tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "device/kt_key_names.h"
#include "device/kt_pad_codes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Builds a device and runs ReadConfig on INI text held in memory, so the parsing rules can be
// tested without any file or working directory.
std::unique_ptr<KT_DEVICE> Read(const char* ini) {
    auto dev = std::make_unique<KT_DEVICE>();
    dev->ReadConfig(INI_READER(ini));
    return dev;
}

// Section and key names match in any letter case, and a second [screen] header adds to the same
// section. A line without '=' is skipped. The expected results follow the integer rules of the
// Win32 profile functions.
TEST(IniReader, FollowsTheWin32IntegerRules) {
    INI_READER ini(
        "; comment\n"
        "[Screen]\r\n"
        "  skip = 102abc \n"
        "Neg=-7\n"
        "Plus=+12\n"
        "Word=abc\n"
        "Empty=\n"
        "Quoted=\"42\"\n"
        "Big=4294967297\n"
        "skip=3\n"
        "[screen]\n"
        "LATER=5\n"
        "garbage line\n");
    EXPECT_EQ(ini.GetInt("SCREEN", "SKIP", 9999), 102);  // leading digits, first key wins
    EXPECT_EQ(ini.GetInt("screen", "neg", 9999), -7);
    EXPECT_EQ(ini.GetInt("SCREEN", "PLUS", 9999), 12);
    EXPECT_EQ(ini.GetInt("SCREEN", "WORD", 9999), 0);      // no digits
    EXPECT_EQ(ini.GetInt("SCREEN", "EMPTY", 9999), 9999);  // empty value counts as missing
    EXPECT_EQ(ini.GetInt("SCREEN", "QUOTED", 9999), 42);
    // 4294967297 is 2^32 + 1, so keeping only the low 32 bits leaves 1.
    EXPECT_EQ(ini.GetInt("SCREEN", "BIG", 9999), 1);  // wraps at 32 bits
    EXPECT_EQ(ini.GetInt("SCREEN", "LATER", 9999), 5);
    EXPECT_EQ(ini.GetInt("SOUND", "SKIP", 9999), 9999);
}

// The real text "[SCREEN]\nFULL=1\n" is 16 bytes, so padding with kMaxFileSize spaces puts the
// file over the limit. The whole file is then refused, and even FULL, written first, reads as
// missing.
TEST(IniReader, MissingOrOversizedFileReadsAsEmpty) {
    EXPECT_EQ(INI_READER::FromFile("/nonexistent/dir/CONFIG.INI").GetInt("SCREEN", "FULL", 9999), 9999);
    const testsupport::TempDir dir;
    const std::string path = dir.File("CONFIG.INI");
    {
        std::ofstream out(path, std::ios::binary);
        out << "[SCREEN]\nFULL=1\n";
        out << std::string(INI_READER::kMaxFileSize, ' ');
    }
    EXPECT_EQ(INI_READER::FromFile(path).GetInt("SCREEN", "FULL", 9999), 9999);
}

// CONFIG.INI as a text editor may save it. The ASCII settings are laid out in the encoding; `mark` adds the
// encoding's byte-order mark.
enum class IniEncoding { Ascii, Utf8, Utf16Le, Utf16Be };

// Each ASCII byte becomes a 16-bit unit by pairing it with a zero byte, the zero second for
// little-endian and first for big-endian. For example, 'A' becomes 41 00 in UTF-16LE and 00 41 in
// UTF-16BE. Ascii output never gets a mark, whatever mark says.
std::string EncodeIni(std::string_view ascii, IniEncoding encoding, bool mark = true) {
    std::string out;
    if (encoding == IniEncoding::Utf8 && mark) out = "\xEF\xBB\xBF";
    if (encoding == IniEncoding::Utf8 || encoding == IniEncoding::Ascii) return out + std::string(ascii);
    const bool little = encoding == IniEncoding::Utf16Le;
    if (mark) out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

struct IniEncodingCase {
    const char* name;
    IniEncoding encoding;
};

// Runs the same settings file once for each encoding listed in the instantiation below.
class ReadConfigEncodings : public ::testing::TestWithParam<IniEncodingCase> {};

// The first section sits right behind the mark, where a missed mark would hide it.
TEST_P(ReadConfigEncodings, ReadTheSameSettings) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("CONFIG.INI");
    {
        std::ofstream out(path, std::ios::binary);
        out << EncodeIni("[KEYCONFIG]\r\nDIRU=38\r\nDIRD=40\r\n[SCREEN]\r\nSIZE=2\r\n[SOUND]\r\nVOLUMESE=7",
                         GetParam().encoding);
    }
    KT_DEVICE dev;
    // FromFile decodes the mark and the encoding before the shared parser sees the text, so all
    // four encodings must give the same fields.
    dev.ReadConfig(INI_READER::FromFile(path));
    EXPECT_EQ(dev.KeyDir[0], 38);
    EXPECT_EQ(dev.KeyDir[1], 40);
    EXPECT_EQ(dev.Size, 2);
    EXPECT_EQ(dev.VolumeSe, 7);  // the last line, without a line end
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadConfigEncodings,
                         ::testing::Values(IniEncodingCase{"Ascii", IniEncoding::Ascii},
                                           IniEncodingCase{"Utf8WithMark", IniEncoding::Utf8},
                                           IniEncodingCase{"Utf16LittleEndianWithMark", IniEncoding::Utf16Le},
                                           IniEncodingCase{"Utf16BigEndianWithMark", IniEncoding::Utf16Be}),
                         [](const ::testing::TestParamInfo<IniEncodingCase>& param) {
                             // The case name becomes the test name's suffix, so it must stay a
                             // plain identifier without spaces.
                             return std::string(param.param.name);
                         });

TEST(IniReader, DamagedUtf16ReadsWhatItCan) {
    // An unpaired surrogate inside a value and an odd last byte: the lines around them still read.
    std::string text = EncodeIni("[SCREEN]\nSIZE=3\nFULL=1", IniEncoding::Utf16Le);
    // The bytes 00 D8 form the little-endian unit 0xD800, a high surrogate with no low partner,
    // placed right after FULL=1. The final 0x41 is a lone byte that cannot complete a unit.
    text += std::string("\x00\xD8", 2) + EncodeIni("\nSKIP=2\n", IniEncoding::Utf16Le, false) + "\x41";
    const INI_READER ini(text);
    EXPECT_EQ(ini.GetInt("SCREEN", "SIZE", 9999), 3);
    // The unpaired surrogate turns into one replacement character and the line still ends at the
    // following newline, so SKIP on the next line is read.
    EXPECT_EQ(ini.GetString("SCREEN", "FULL"), "1\xEF\xBF\xBD");  // U+FFFD in UTF-8
    EXPECT_EQ(ini.GetInt("SCREEN", "SKIP", 9999), 2);
    // Only a mark and half a unit.
    EXPECT_EQ(INI_READER(std::string("\xFE\xFF\x00", 3)).GetInt("SCREEN", "SIZE", 9999), 9999);
    // Without a mark UTF-16 is not guessed at: every value reads as missing.
    const INI_READER unmarked(EncodeIni("[SCREEN]\r\nSIZE=3\r\n", IniEncoding::Utf16Le, false));
    // Read as single bytes, the interleaved zeros keep "[SCREEN]" and "SIZE" from matching.
    EXPECT_EQ(unmarked.GetInt("SCREEN", "SIZE", 9999), 9999);
}

// An empty INI leaves every field at its built-in default. ReadConfig also writes the global
// VSyncEnabled, which here ends as 0.
TEST(ReadConfig, NoFileGivesTheDefaultTable) {
    auto dev = Read("");
    const int32_t keys[10] = {90, 88, 67, 86, 65, 83, 32, 9, 16, 17};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dev->Key[i], keys[i]) << i;
    EXPECT_EQ(dev->KeyExchange, 13);
    EXPECT_EQ(dev->KeyExit, 27);
    EXPECT_EQ(dev->KeyDir, (std::array<int32_t, 4>{104, 98, 100, 102}));
    EXPECT_EQ(dev->KeyDir2, (std::array<int32_t, 4>{73, 74, 75, 76}));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dev->PadButton[i], i + 1) << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dev->ButtonEnabled[i], 1) << i;
    EXPECT_EQ(dev->Full, 0);
    EXPECT_EQ(dev->Timer, 1);
    EXPECT_EQ(dev->Skip, 0);
    EXPECT_EQ(dev->Filter, 0);
    EXPECT_EQ(dev->Size, 0);
    EXPECT_EQ(dev->VolumeBgm, 50);
    EXPECT_EQ(dev->VolumeSe, 50);
    EXPECT_EQ(dev->VolumeMaster, 100);
    EXPECT_EQ(dev->Lang, -1);
    EXPECT_EQ(dev->FrameStep, 1);
    EXPECT_EQ(dev->GameSpeed, 1);
    EXPECT_EQ(dev->ReplaySpeed, 1);
    EXPECT_EQ(VSyncEnabled, 0);
}

struct ConfigCase {
    const char* name;
    const char* ini;
    int32_t skip, frameStep, timer, vsync;
};

class ReadConfigTable : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadConfigTable, DerivesTheFrameValues) {
    const ConfigCase& c = GetParam();
    // VSyncEnabled is set to -5 first, so each case proves that ReadConfig writes it rather than
    // leaving a value from an earlier test.
    VSyncEnabled = -5;
    auto dev = Read(c.ini);
    EXPECT_EQ(dev->Skip, c.skip);
    EXPECT_EQ(dev->FrameStep, c.frameStep);
    EXPECT_EQ(dev->Timer, c.timer);
    EXPECT_EQ(VSyncEnabled, c.vsync);
}

// The rows show these rules: VSyncEnabled is 1 exactly when TIMER reads as 0, and 9999 counts as
// absent. SKIP values 1 to 3 are kept while 5 and -1 fall back to 0. FrameStep is Skip + 1, and a
// nonzero Skip then forces Timer to 1. For example, TIMER=0 and SKIP=2 give vsync 1, Skip 2,
// FrameStep 3 and Timer 1. In "0x5" only the leading 0 is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadConfigTable,
    ::testing::Values(ConfigCase{"NoFile", "", 0, 1, 1, 0},
                      ConfigCase{"TimerZero", "[SCREEN]\nTIMER=0\n", 0, 1, 0, 1},
                      ConfigCase{"Timer9999IsMissing", "[SCREEN]\nTIMER=9999\n", 0, 1, 1, 0},
                      ConfigCase{"SkipFiveReadsAsZero", "[SCREEN]\nTIMER=0\nSKIP=5\n", 0, 1, 0, 1},
                      ConfigCase{"SkipNegativeReadsAsZero", "[SCREEN]\nSKIP=-1\n", 0, 1, 1, 0},
                      // Vsync follows the TIMER read; only then does frame skip force Timer on.
                      ConfigCase{"SkipTwoForcesTimer", "[SCREEN]\nTIMER=0\nSKIP=2\n", 2, 3, 1, 1},
                      ConfigCase{"LowerCaseNames", "[screen]\ntimer=0\nskip=3\n", 3, 4, 1, 1},
                      ConfigCase{"LeadingDigits", "[SCREEN]\nSKIP=1abc\nTIMER=0x5\n", 1, 2, 1, 1}),
    [](const ::testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.name); });

// BUTTON9=9999 reads as absent, so Key[9] keeps its default of 17.
TEST(ReadConfig, ValuesReachTheirFields) {
    auto dev = Read(
        "[KEYCONFIG]\nBUTTON0=102abc\nBUTTON9=9999\nDIRU2=38\nEXIT=1\n"
        "[PADCONFIG]\nBUTTON11=18\nBUTTON12=3\n"
        "[SCREEN]\nFULL=1\nFILTER=1\nSIZE=3\nMSAA_TYPE=4\n"
        "[SOUND]\nVOLUMEBGM=250\nvolumese=-3\n"
        "[general]\nlang=1\n");
    EXPECT_EQ(dev->Key[0], 102);
    EXPECT_EQ(dev->Key[9], 17);  // 9999 is the default
    EXPECT_EQ(dev->KeyDir2[0], 38);
    EXPECT_EQ(dev->KeyExit, 1);
    EXPECT_EQ(dev->PadButton[11], 18);
    // PadButton has slots past index 11, but BUTTON12 is ignored and its slot stays 0.
    EXPECT_EQ(dev->PadButton[12], 0);  // only BUTTON0..11 are read from PADCONFIG
    EXPECT_EQ(dev->Full, 1);
    EXPECT_EQ(dev->Filter, 1);
    EXPECT_EQ(dev->Size, 3);
    EXPECT_EQ(dev->MsaaType, 4);
    EXPECT_EQ(dev->VolumeBgm, 250);  // stored as read; users clamp
    EXPECT_EQ(dev->VolumeSe, -3);
    EXPECT_EQ(dev->Lang, 1);
}

TEST(ReadConfig, ReadsConfigIniFromTheCurrentDirectory) {
    const testsupport::TempDir dir;
    {
        std::ofstream out(dir.File("CONFIG.INI"));
        out << "[SCREEN]\nSIZE=2\n";
    }
    // The working directory belongs to the whole process, so it is put back right after ReadConfig
    // and before any check runs.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path);
    KT_DEVICE dev;
    dev.ReadConfig();
    std::filesystem::current_path(old);
    EXPECT_EQ(dev.Size, 2);
}

// The current folder made a fresh one for a test, and put back afterwards.
class ConfigFolder {
public:
    // dir is declared before previous_, so it is built first and its folder exists before the
    // constructor body switches into it.
    ConfigFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir.Path); }
    // The destructor body runs before the members are destroyed, so the process leaves the
    // temporary folder before dir removes it.
    ~ConfigFolder() { std::filesystem::current_path(previous_); }
    // Copying is deleted so that two destructors never both reset the working directory.
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

    void Write(const std::string& name, std::string_view text) const {
        // Binary mode writes the bytes exactly as given, with no line-end translation.
        std::ofstream out(dir.File(name), std::ios::binary);
        out << text;
    }

    const testsupport::TempDir dir;

private:
    std::filesystem::path previous_;
};

// Windows opens CONFIG.INI whatever the case of its name; a game copied from a CD or FAT media often
// carries it as config.ini.
TEST(ReadConfig, FindsConfigIniInAnyLetterCase) {
    // A fresh folder for each name means only that one spelling exists while ReadConfig searches.
    for (const char* name : {"CONFIG.INI", "config.ini", "Config.ini", "CONFIG.ini"}) {
        const ConfigFolder folder;
        folder.Write(name, "[SCREEN]\nSIZE=2\nFILTER=1\n[KEYCONFIG]\nDIRU=38\n");
        KT_DEVICE dev;
        dev.ReadConfig();
        EXPECT_EQ(dev.Size, 2) << name;
        EXPECT_EQ(dev.Filter, 1) << name;
        EXPECT_EQ(dev.KeyDir[0], 38) << name;
    }
}

TEST(ReadConfig, OfSeveralNamesDifferingInCaseTheExactOneElseTheSmallestIsReadAndLogged) {
    {
        const ConfigFolder folder;
        folder.Write("config.ini", "[SCREEN]\nSIZE=1\n");
        // Neither file has the exact name CONFIG.INI, so the bytewise smallest name wins: 'C'
        // (0x43) sorts before 'c' (0x63), so Config.ini with SIZE=3 is read.
        folder.Write("Config.ini", "[SCREEN]\nSIZE=3\n");  // "C" sorts before "c"
        const testsupport::LogCapture log;
        KT_DEVICE dev;
        dev.ReadConfig();
        EXPECT_EQ(dev.Size, 3);
        // If the check fails, the first captured log line is printed to show which file was chosen
        // instead.
        EXPECT_TRUE(log.Has("using Config.ini")) << (log.lines.empty() ? "" : log.lines.front());
    }
    {
        const ConfigFolder folder;
        // Here the exact name CONFIG.INI exists and is the one read, so SIZE comes out as 2.
        folder.Write("CONFIG.ini", "[SCREEN]\nSIZE=1\n");
        folder.Write("CONFIG.INI", "[SCREEN]\nSIZE=2\n");
        const testsupport::LogCapture log;
        KT_DEVICE dev;
        dev.ReadConfig();
        EXPECT_EQ(dev.Size, 2);
        EXPECT_TRUE(log.Has("using CONFIG.INI"));
    }
}

// Old Mac editors end lines with CR alone, and Notepad keeps the ends a file came with.
TEST(ReadConfig, LinesEndAtCrLfLfOrALoneCr) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The empty line and the "; note" comment between lone CRs must be skipped without joining the
    // lines around them.
    const std::string crOnly = "[KEYCONFIG]\rDIRU=38\r\r; note\r[SCREEN]\rSIZE=2\r[SOUND]\rVOLUMESE=7\r";
    const Case cases[] = {
        {"CR only", crOnly},
        {"CR only, no last line end", crOnly.substr(0, crOnly.size() - 1)},
        {"mixed", "[KEYCONFIG]\r\nDIRU=38\n[SCREEN]\rSIZE=2\r\n\r\n[SOUND]\nVOLUMESE=7"},
        {"CR only in UTF-16", EncodeIni(crOnly, IniEncoding::Utf16Le)},
    };
    for (const Case& c : cases) {
        const ConfigFolder folder;
        folder.Write("CONFIG.INI", c.bytes);
        KT_DEVICE dev;
        dev.ReadConfig();
        EXPECT_EQ(dev.KeyDir[0], 38) << c.name;
        EXPECT_EQ(dev.Size, 2) << c.name;
        EXPECT_EQ(dev.VolumeSe, 7) << c.name;
        // VOLUMEBGM appears in no case, so 50 shows that no line end was taken as a setting.
        EXPECT_EQ(dev.VolumeBgm, 50) << c.name;  // a key no line sets keeps its default
    }
    // A value never runs on past a lone CR into the next line.
    EXPECT_EQ(INI_READER("[A]\rX=1\rY=2").GetString("A", "X"), "1");
}

// Builds a project layer that sets every key and button slot. For i below 16, i % 19 is just i, so
// PadButton[3] is 3, and ButtonEnabled alternates 0, 1, 0, 1.
KT_SETTINGS_LAYER ProjectLayer() {
    KT_SETTINGS_LAYER p;
    for (int i = 0; i < 16; ++i) {
        p.Key[i] = 200 + i;
        p.PadButton[i] = i % 19;
        p.ButtonEnabled[i] = static_cast<uint8_t>(i % 2);
    }
    p.HasButtonEnabled = true;
    p.VSync = true;
    p.Full = 0;
    p.Size = 2;
    p.VolumeBgm = 70;
    p.VolumeSe = 80;
    return p;
}

TEST(SettingsLayers, ProjectReplacesConfigAndScoreReplacesProject) {
    auto config = Read(
        "[KEYCONFIG]\nBUTTON0=65\nDIRU=87\n[SCREEN]\nSKIP=1\nFILTER=1\nFULL=1\n"
        "[SOUND]\nVOLUMEBGM=10\n[GENERAL]\nLANG=0\n");
    const KT_DEVICE_SETTINGS& ini = *config;
    KT_SETTINGS_LAYER project = ProjectLayer();

    // ComposeSettings lays each non-null layer over the CONFIG.INI values in turn. Fields a layer
    // carries replace the earlier values, and the rest pass through.
    KT_DEVICE_SETTINGS afterProject = ComposeSettings(ini, &project, nullptr);
    EXPECT_EQ(afterProject.Key[0], 200);  // CONFIG.INI keys do not last
    EXPECT_EQ(afterProject.PadButton[3], 3);
    EXPECT_EQ(afterProject.ButtonEnabled[1], 1);
    EXPECT_EQ(afterProject.ButtonEnabled[2], 0);
    // The project layer's VSync flag reaches Timer inverted: VSync true gives Timer 0.
    EXPECT_EQ(afterProject.Timer, 0);  // project VSYNC on
    EXPECT_EQ(afterProject.Full, 0);
    EXPECT_EQ(afterProject.Size, 2);
    EXPECT_EQ(afterProject.VolumeBgm, 70);
    EXPECT_EQ(afterProject.Lang, 0);  // the project layer does not carry the language

    // Lang is applied only because HasLang is set; the project layer leaves it unset, which is why
    // its Lang did not count above.
    KT_SETTINGS_LAYER saved;
    saved.Key.fill(66);
    saved.PadButton.fill(5);
    saved.VSync = false;
    saved.Full = 1;
    saved.Size = 0;
    saved.VolumeBgm = 40;
    saved.VolumeSe = 40;
    saved.HasLang = true;
    saved.Lang = 1;
    KT_DEVICE_SETTINGS all = ComposeSettings(ini, &project, &saved);
    EXPECT_EQ(all.Key[15], 66);
    EXPECT_EQ(all.PadButton[0], 5);
    EXPECT_EQ(all.ButtonEnabled[2], 0);  // score.bin leaves the enabled flags alone
    EXPECT_EQ(all.Timer, 1);
    EXPECT_EQ(all.Full, 1);
    EXPECT_EQ(all.VolumeSe, 40);
    EXPECT_EQ(all.Lang, 1);
    // What only CONFIG.INI sets lasts through both layers.
    EXPECT_EQ(all.KeyDir[0], 87);
    EXPECT_EQ(all.Skip, 1);
    // FrameStep 2 is Skip 1 from CONFIG.INI plus one, and no later layer changes it.
    EXPECT_EQ(all.FrameStep, 2);
    EXPECT_EQ(all.Filter, 1);

    // Without later layers the CONFIG.INI values stand.
    EXPECT_EQ(ComposeSettings(ini, nullptr, nullptr).Key[0], 65);
}

// KeyNames has 83 rows, with row 0 meaning no key. FindKeyNameRow returns -1 for a code with no
// row, and KeyNameText returns an empty string for such a code. PadButtonNameText has names up to
// code 18 and an empty string from 19 on.
TEST(NameTables, KeyAndPadNames) {
    EXPECT_EQ(KeyNames.size(), 83u);
    EXPECT_EQ(KeyNames[0].code, 0);
    EXPECT_EQ(KeyNames[0].text, "None");
    EXPECT_EQ(KeyNameText(108), "NUMPAD ENTER");
    EXPECT_EQ(KeyNameText(105), "NUMPAD 9");
    EXPECT_EQ(KeyNameText(123), "F12");
    EXPECT_EQ(KeyNameText(90), "Z");
    EXPECT_EQ(KeyNames[82].text, "Z");
    EXPECT_EQ(FindKeyNameRow(37), 31);
    EXPECT_EQ(FindKeyNameRow(18), -1);  // Alt has no row
    EXPECT_EQ(FindKeyNameRow(91), -1);  // nor the Windows key
    EXPECT_EQ(KeyNameText(-1), "");
    EXPECT_EQ(PadButtonNames[0], "None");
    EXPECT_EQ(PadButtonNameText(18), "Right2");
    EXPECT_EQ(PadButtonNameText(19), "");
    EXPECT_EQ(ShortcutPrefixes[2], "ALT + ");
}

// As these checks show, pad codes 1 to 10 map to bits 0 to 9, but later codes skip bits: 11 maps
// to bit 12, 14 to bit 15, 15 to bit 20 and 18 to bit 23. Code 0 and every code outside 1 to 18,
// down to INT32_MIN, give no bits.
TEST(PadCodes, BitsAndOutOfRangeCodes) {
    EXPECT_EQ(PadCodeBits(0), 0u);
    EXPECT_EQ(PadCodeBits(1), 0x1u);
    EXPECT_EQ(PadCodeBits(10), 0x200u);
    EXPECT_EQ(PadCodeBits(11), 0x1000u);
    EXPECT_EQ(PadCodeBits(14), 0x8000u);
    EXPECT_EQ(PadCodeBits(15), 0x100000u);
    EXPECT_EQ(PadCodeBits(18), 0x800000u);
    EXPECT_EQ(PadCodeBits(19), 0u);
    EXPECT_EQ(PadCodeBits(-1), 0u);
    EXPECT_EQ(PadCodeBits(INT32_MIN), 0u);
}

}  // namespace
