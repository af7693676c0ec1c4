/*
 * Holds the ten ranking tables and carries them, with the world's global flags and the player's
 * device settings, to and from score.bin. Load resets everything to defaults, reads the packed
 * file into a node tree and hands it to Read. Read fills the tables and GlobalFlag, then applies
 * the saved settings to the device as one settings layer. Save builds a tree with Write, flattens
 * it and writes it packed after making the folder. KeepFile, set by Load when the file can be
 * neither read nor set aside, makes every later Save write nothing.
 */
#include "runtime/saves/hn_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "data/byte_order.h"
#include "data/codec.h"
#include "data/key_hash.h"
#include "data/kt_node.h"
#include "device/kt_device.h"
#include "platform/system/date_time.h"
#include "platform/system/log.h"
#include "project/kt_buttondef.h"
#include "project/kt_project.h"
#include "runtime/saves/hn_save_path.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr int32_t kScoreVersion = 2;
constexpr int32_t kFlagBytes = 1024;

// Entry k of table t is the child "BUF" with index t*1000+k: table 3, entry 7 is BUF 3007. Entries
// stay below 1000, so no two share an index.
int32_t BufIndex(int32_t table, int32_t entry) {
    return table * 1000 + entry;
}

// Prefix plus a two-digit index, such as "BTN_PAD05"; snprintf cuts anything past 15 characters.
std::string ButtonKey(const char* prefix, int32_t j) {
    char key[16];
    std::snprintf(key, sizeof key, "%s%02d", prefix, j);
    return key;
}

}  // namespace

HN_SCORE::HN_SCORE(HN_WORLD& world) : World(&world) {}

void HN_SCORE::SetDefaults() {
    // Zero-filled, so a RANKINGDEFAULT shorter than 16 bytes stays zero-terminated. A longer one
    // is cut to exactly 16 bytes with no terminator.
    std::array<char, 16> name{};
    if (World->Project != nullptr) {
        const std::string& text = World->Project->RANKINGDEFAULT;
        std::memcpy(name.data(), text.data(), std::min(text.size(), name.size()));
    }
    for (int32_t t = 0; t < TABLES; ++t)
        for (int32_t k = 0; k <= ENTRIES; ++k) {
            HN_SCORE_ENTRY& e = Tables[t][k];
            // Scores fall by 100 from 10000 at entry 0 to 100 at entry 99. The spare entry 100
            // gets 0.
            e.SCORE = k < ENTRIES ? 10000 - 100 * k : 0;
            e.STAGE = 0;
            e.TYPE = t;
            e.OPTION = 0;
            e.REPLAY = -1;
            e.NAME = name;
        }
}

bool HN_SCORE::Insert(HN_SCORE_ENTRY& entry, int32_t& rank) {
    if (entry.TYPE < 0 || entry.TYPE >= TABLES) return false;
    auto& table = Tables[entry.TYPE];
    int32_t at = 0;
    while (at < ENTRIES && table[at].SCORE >= entry.SCORE) ++at;  // an equal score ranks below
    // A score not above entry 99's ranks nowhere: rank and REPLAY are left untouched.
    if (at == ENTRIES) return false;
    // Shifts entries at..98 down by one. Table[at] keeps a copy until the new entry overwrites it.
    for (int32_t k = ENTRIES - 1; k > at; --k) table[k] = table[k - 1];  // entry 99 drops out
    // The lowest replay number no entry of this table carries after the move.
    std::array<bool, ENTRIES> used{};
    // Numbers outside 0..99, such as the default -1, mark nothing. If every number is marked,
    // REPLAY stays -1.
    for (int32_t k = 0; k < ENTRIES; ++k)
        if (table[k].REPLAY >= 0 && table[k].REPLAY < ENTRIES) used[table[k].REPLAY] = true;
    entry.REPLAY = -1;
    for (int32_t n = 0; n < ENTRIES; ++n)
        if (!used[n]) {
            entry.REPLAY = n;
            break;
        }
    table[at] = entry;
    rank = at;
    return true;
}

void HN_SCORE::Read(KT_NODE& node) {
    // Resets to defaults, but an entry missing from the tree still reads as zeros, because the
    // ReadInt fallbacks below are 0.
    SetDefaults();
    // The children indexed once by name (the first of equal names wins, as in a child lookup), so the
    // thousand lookups below do not each scan every child.
    std::vector<std::pair<uint32_t, int32_t>> byName(static_cast<size_t>(node.ChildCount()));
    for (int32_t i = 0; i < node.ChildCount(); ++i)
        byName[static_cast<size_t>(i)] = {node.Child(i)->NameHash, i};
    // The pairs sort by hash, then by child index. So lower_bound with index 0 reaches the
    // earliest child carrying that hash.
    std::sort(byName.begin(), byName.end());
    auto find = [&](int32_t index) -> const KT_NODE* {
        const uint32_t hash = KeyHash(KT_NODE::IndexedName("BUF", index));
        const auto it = std::lower_bound(byName.begin(), byName.end(), std::pair<uint32_t, int32_t>{hash, 0});
        // An absent child yields the empty node, so every field takes its fallback.
        return it != byName.end() && it->first == hash ? node.Child(it->second) : &KT_NODE::EmptyNode;
    };
    for (int32_t t = 0; t < TABLES; ++t)
        for (int32_t k = 0; k < ENTRIES; ++k) {
            const KT_NODE* child = find(BufIndex(t, k));
            HN_SCORE_ENTRY& e = Tables[t][k];
            e.SCORE = child->ReadInt("SCORE", 0);
            e.STAGE = child->ReadInt("STAGE", 0);
            e.TYPE = child->ReadInt("TYPE", 0);
            e.OPTION = child->ReadInt("OPTION", 0);
            e.REPLAY = child->ReadInt("REPLAY", 0);
            if (const auto name = child->ReadArray("NAME")) {
                // The name is what the file holds, cut to 16 bytes; a shorter one is zero-filled.
                e.NAME.fill(0);
                std::memcpy(e.NAME.data(), name->data(), std::min(name->size(), e.NAME.size()));
            }
        }

    // Flags are zeroed before reading. An array shorter than 1024 bytes leaves the remaining flags
    // 0, and a longer one is cut at 1024.
    World->GlobalFlag.fill(0);
    if (const auto flags = node.ReadArray("GLOBALFLAG2")) {
        uint8_t bytes[kFlagBytes] = {};
        std::memcpy(bytes, flags->data(), std::min(flags->size(), static_cast<size_t>(kFlagBytes)));
        for (size_t i = 0; i < World->GlobalFlag.size(); ++i)
            World->GlobalFlag[i] = static_cast<int32_t>(LoadU32LE(bytes + i * 4));
    }

    // The saved settings: the last of the three settings layers.
    KT_SETTINGS_LAYER layer;
    // A missing button key falls back to the built-in default for that button.
    const auto& defaults = DefaultButtons();
    for (int32_t j = 0; j < KT_DEVICE_SETTINGS::kButtons; ++j) {
        layer.PadButton[j] = node.ReadInt(ButtonKey("BTN_PAD", j), defaults[j].Pad);
        layer.Key[j] = node.ReadInt(ButtonKey("BTN_KEY", j), defaults[j].Key);
    }
    layer.HasButtonEnabled = false;
    layer.VSync = node.ReadBool("VSYNC", false);
    // A file without FULLSCREEN starts full screen.
    layer.Full = node.ReadBool("FULLSCREEN", true) ? 1 : 0;
    layer.HasLang = true;
    layer.Lang = node.ReadInt("LANG", -1);
    layer.VolumeBgm = node.ReadInt("VOLBGM", 40);
    layer.VolumeSe = node.ReadInt("VOLSE", 40);
    layer.Size = node.ReadInt("SIZESCALE", 0);
    // Applied as the last layer, these saved values override the earlier layers.
    ApplySettingsLayer(World->Device(), layer);
    if (World->Project != nullptr) World->Project->PORTRAIT = node.ReadBool("PORTRAIT", false);
}

void HN_SCORE::Write(KT_NODE& node) const {
    node.WriteInt("VERSION", kScoreVersion);
    for (int32_t t = 0; t < TABLES; ++t)
        for (int32_t k = 0; k < ENTRIES; ++k) {
            const HN_SCORE_ENTRY& e = Tables[t][k];
            KT_NODE* child = node.CreateIndexedChild("BUF", BufIndex(t, k));
            child->WriteInt("SCORE", e.SCORE);
            child->WriteInt("STAGE", e.STAGE);
            child->WriteInt("TYPE", e.TYPE);
            child->WriteInt("OPTION", e.OPTION);
            child->WriteInt("REPLAY", e.REPLAY);
            child->WriteArray("NAME", e.NAME.data(), static_cast<int32_t>(e.NAME.size()));
        }
    // Never a recorded game's flags, also when a demo or replay plays while the file is written.
    const auto& playerFlags = World->PlayerFlags();
    uint8_t flags[kFlagBytes];
    for (size_t i = 0; i < playerFlags.size(); ++i)
        StoreU32LE(flags + i * 4, static_cast<uint32_t>(playerFlags[i]));
    node.WriteArray("GLOBALFLAG2", flags, kFlagBytes);
    const KT_DEVICE& device = World->Device();
    // VSync is stored as true exactly when the device's Timer is 0.
    node.WriteBool("VSYNC", device.Timer == 0);
    node.WriteBool("FULLSCREEN", device.Full != 0);
    node.WriteInt("LANG", device.Lang);
    node.WriteInt("VOLBGM", device.VolumeBgm);
    node.WriteInt("VOLSE", device.VolumeSe);
    node.WriteInt("SIZESCALE", device.Size);
    node.WriteBool("PORTRAIT", World->Project != nullptr && World->Project->PORTRAIT);
    for (int32_t j = 0; j < KT_DEVICE_SETTINGS::kButtons; ++j) {
        node.WriteInt(ButtonKey("BTN_PAD", j), device.PadButton[j]);
        node.WriteInt(ButtonKey("BTN_KEY", j), device.Key[j]);
    }
}

std::string HN_SCORE::Path() const {
    return SaveFilePath(SaveFolder(), "score.bin");
}

std::string HN_SCORE::SaveFolder() const {
    return World->Project != nullptr ? SaveFolderName(World->Project->SAVEFOLDER) : std::string();
}

void HN_SCORE::Load() {
    SetDefaults();
    const std::string path = Path();
    if (path.empty()) return;
    KeepFile = false;
    std::error_code ec;
    // Continues when exists() itself fails with an error, so the read below reports the reason.
    if (!std::filesystem::exists(path, ec) && !ec) return;  // no score.bin: defaults, earlier settings
    std::string readError;
    // The size cap stops an oversized file before it takes memory. Any read failure leaves the
    // file untouched.
    const auto bytes = ReadPackedFile(path, nullptr, MAX_FILE_BYTES, &readError);
    if (!readError.empty()) {
        KeepFile = true;
        plat::LogLine("score: " + path + " cannot be read (" + readError +
                      "); it is left as it is and not written over, the rankings start from their defaults");
        return;
    }
    KT_NODE root;
    // Kept as the reason when there are no bytes; otherwise Parse may replace it with its own.
    std::string error = "it is empty or too large";
    // Parse returns nonzero on success and refuses trees with more than MAX_NODES nodes.
    if (bytes && root.Parse(bytes->data(), bytes->size(), &error, MAX_NODES) != 0) {
        Read(root);
        root.Free();  // the nodes borrow from `bytes`: gone before it
        return;
    }
    // Reading a damaged file would zero the whole ranking: the defaults stay, and the file is set aside
    // so that the next save does not destroy what a repair might still get out of it.
    std::string why;
    const std::string kept =
        KeepDamagedSaveFile(path, plat::FormatDateTime(plat::LocalNow(), "yyyy-MM-dd-HHmmss"), &why);
    if (!kept.empty()) {
        plat::LogLine("score: " + path + " is damaged (" + error + "); kept as " + kept +
                      ", the rankings start from their defaults");
    } else {
        // Neither readable nor movable: Save must leave it alone for the rest of the run.
        KeepFile = true;
        plat::LogLine("score: " + path + " is damaged (" + error + ") and cannot be set aside (" + why +
                      "); it will not be written over");
    }
}

void HN_SCORE::Save() {
    const std::string path = Path();
    if (path.empty()) return;
    // Blocks the write because Load could not set the old file aside.
    if (KeepFile) {
        plat::LogLine(
            "score: " + path +
            " not saved (the file there could not be read or set aside at start; it is kept as it is)");
        return;
    }
    KT_NODE root;
    root.Init();
    Write(root);
    const std::vector<uint8_t> flat = root.Flatten();
    // The flat bytes are separate from the tree, so the nodes can be freed before writing.
    root.Free();
    // The folder is made only after the tree is built. `path` names the unsaved file in the
    // failure log.
    if (!EnsureSaveFolder(SaveFolder(), path)) return;
    // A failed write leaves the previous score.bin as it was.
    const WriteResult written = WritePackedFile(path, flat.data(), flat.size());
    if (!written) plat::LogLine("score: " + path + " not saved (" + written.error + ")");
}
