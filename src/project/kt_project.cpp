/*
 * Holds the project settings and owns every record, which are read from one node tree and then
 * linked. Read clears the project and takes the root keys and the STAGE, ETC, EXEC and CATEGORY
 * children. It then makes records kind by kind in kReadOrder through NewRecord, which gives each
 * record the next GUIDCOUNTER value and appends it to Records; the stored GUIDCOUNTER is read
 * last. Link then resolves the project's own references, then its GUID lists, then each record.
 * FindByGuid answers lookups by scanning Records in creation order, so Read must come before Link.
 */
#include "project/kt_project.h"

#include <cstdio>
#include <cstring>

#include "data/debug.h"
#include "data/indexed_key.h"
#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "project/kt_asset_factory.h"
#include "project/kt_record_factory.h"

// Global pointer to a project; the destructor resets it to null when it points at the project
// being destroyed.
KT_PROJECT* CurrentProject = nullptr;

namespace {

// Kinds in the order the reader creates their records (the order decides which of two records with one
// GUID a lookup finds).
constexpr int32_t kReadOrder[] = {1, 2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15};

// Default category names in code page 932: "全て", "システム", "予約", "予約", then "ユーザー設定".
void SetDefaultCategoryNames(std::array<std::string, KT_CATEGORY_NAME_COUNT>& names) {
    names[0] = "\x91\x53\x82\xC4";
    names[1] = "\x83\x56\x83\x58\x83\x65\x83\x80";
    names[2] = "\x97\x5C\x96\xF1";
    names[3] = "\x97\x5C\x96\xF1";
    for (int32_t i = 4; i < KT_CATEGORY_NAME_COUNT; ++i)
        names[i] = "\x83\x86\x81\x5B\x83\x55\x81\x5B\x90\xDD\x92\xE8";
}

// Reads a counted list of GUIDs (count key plus "<prefix>%04d" keys) into `list` as unlinked references.
void ReadGuidList(KT_NODE& node, const char* countKey, const char* itemFormat, std::vector<KT_REF>& list) {
    if (!node.HasKey(countKey)) return;
    const int32_t count = KtCappedCount(node.ReadInt(countKey, 0), countKey);
    for (int32_t i = 0; i < count; ++i) list.emplace_back(node.ReadInt(IndexedKey(itemFormat, i), 0));
}

}  // namespace

// Starts with the default asset factory and the global pack. SetAssets and SetPack fall back to
// these same defaults when given null.
KT_PROJECT::KT_PROJECT() : pAssets(&DefaultAssetFactory()), pPack(&KT_PACK::Global()) {
    const auto& defaults = DefaultButtons();
    for (int32_t i = 0; i < KT_BUTTON_COUNT; ++i) Buttons[i] = defaults[i];
    SetDefaultCategoryNames(CategoryName);
}

KT_PROJECT::~KT_PROJECT() {
    Clear();
    if (CurrentProject == this) CurrentProject = nullptr;
}

void KT_PROJECT::SetAssets(KT_ASSET_FACTORY* factory) {
    pAssets = factory != nullptr ? factory : &DefaultAssetFactory();
}

void KT_PROJECT::SetPack(KT_PACK* pack) {
    pPack = pack != nullptr ? pack : &KT_PACK::Global();
}

void KT_PROJECT::Clear() {
    // Records go in reverse creation order; each record's destructor checks its own assets.
    while (!Records.empty()) Records.pop_back();
    Stages.clear();
    Players.clear();
    PreloadSprites.clear();
    SystemScript = nullptr;
    for (KT_REF* ref :
         {&MAINLAYOUT, &MAINLAYOUTV, &SYSTEMFONT, &DEFSCRIPT, &DEBUGTAMA, &DEFEXPLOSION, &DEFSEEXP, &DEFSTAGE,
          &STAGETITLE, &STAGERANKING, &STAGEPLAYER, &STAGEOP, &STAGEED, &SEPAUSE, &OVERBGM})
        *ref = KT_REF();
    OVERSEQ = 0;
    // The test target points into Records, which were just destroyed, so it is set to null rather
    // than left pointing at a freed record.
    TestPlay.TestTarget.pRecord = nullptr;
}

void KT_PROJECT::Read(KT_NODE& root) {
    Clear();

    PROJECTPATH = root.ReadString("PROJECTPATH", "");
    PROJECTNAME = root.ReadString("PROJECTNAME", "");
    OUTPUTPATH = root.ReadString("OUTPUTPATH", "");
    OUTPUTNAME = root.ReadString("OUTPUTNAME", "");
    TITLE = root.ReadString("TITLE", "");
    EXENAME = root.ReadString("EXENAME", "");
    ICONNAME = root.ReadString("ICONNAME", "");
    SPLASHNAME = root.ReadString("SPLASHNAME", "");
    SAVEFOLDER = root.ReadString("SAVEFOLDER", "");
    CONFIGNAME = root.ReadString("CONFIGNAME", "");
    GAMEOVER = root.ReadString("GAMEOVER", "GAME OVER");
    CONTINUE = root.ReadString("CONTINUE", "CONTINUE? %d");
    COUNTDOWN = root.ReadString("COUNTDOWN", "%02d");
    PAUSE = root.ReadString("PAUSE", "PAUSE");

    // Pool sizes are held within 10..10000: 5 reads as 10 and 20000 reads as 10000, while a
    // missing key gives 5000 or 1000.
    auto clampPool = [](int32_t v) { return v < 10 ? 10 : (v > 10000 ? 10000 : v); };
    MAXNORMAL = clampPool(root.ReadInt("MAXNORMAL", 5000));
    MAXCRITICAL = clampPool(root.ReadInt("MAXCRITICAL", 1000));

    ICONIDX = root.ReadInt("ICONIDX", 0);
    PLAYW = root.ReadInt("PLAYW", 0);
    PLAYH = root.ReadInt("PLAYH", 0);
    SCREENW = root.ReadInt("SCREENW", 0);
    SCREENH = root.ReadInt("SCREENH", 0);
    SCREENR = root.ReadInt("SCREENR", 0);
    SYSTEMFONT = KT_REF(root.ReadInt("SYSTEMFONT", 0));
    MAINLAYOUT = KT_REF(root.ReadInt("MAINLAYOUT", 0));
    MAINLAYOUTV = KT_REF(root.ReadInt("MAINLAYOUTV", 0));
    DEFSCRIPT = KT_REF(root.ReadInt("DEFSCRIPT", 0));
    DEBUGTAMA = KT_REF(root.ReadInt("DEBUGTAMA", 0));
    DEFEXPLOSION = KT_REF(root.ReadInt("DEFEXPLOSION", 0));
    DEFSEEXP = KT_REF(root.ReadInt("DEFSEEXP", 0));
    DEFSTAGE = KT_REF(root.ReadInt("DEFSTAGE", 0));
    SEPAUSE = KT_REF(root.ReadInt("SEPAUSE", 0));
    OVERBGM = KT_REF(root.ReadInt("OVERBGM", 0));
    OVERSEQ = root.ReadInt("OVERSEQ", 0);

    SCRCENTER = root.ReadBool("SCRCENTER", false);
    NOFADEIN = root.ReadBool("NOFADEIN", false);
    NAMEINPUT = root.ReadBool("NAMEINPUT", true);
    EXECREPLAY = root.ReadBool("EXECREPLAY", true);
    SAVESCORE = root.ReadBool("SAVESCORE", true);
    RANKINGDEFAULT = root.ReadString("RANKINGDEFAULT", "NO ENTRY.");
    // A key that is present but empty behaves like a missing one.
    if (RANKINGDEFAULT.empty()) RANKINGDEFAULT = "NO ENTRY.";
    AUTORESO = root.ReadBool("AUTORESO", false);
    MOUSEUSE = root.ReadBool("MOUSEUSE", false);
    MOUSECLIP = root.ReadInt("MOUSECLIP", 0);
    BOX2DUSE = root.ReadBool("BOX2DUSE", false);
    GRAVITYX = root.ReadFloat("GRAVITYX", 0.0f);
    GRAVITYY = root.ReadFloat("GRAVITYY", 9.8f);
    VELOCITYIT = root.ReadInt("VELOCITYIT", 6);
    POSITIONIT = root.ReadInt("POSITIONIT", 2);
    AUTODEMO = root.ReadBool("AUTODEMO", false);
    AUTOSEC = root.ReadInt("AUTOSEC", 10);
    DEMOSEC = root.ReadInt("DEMOSEC", 30);
    VSYNC = root.ReadBool("VSYNC", false);
    FULLSCREEN = root.ReadBool("FULLSCREEN", true);
    PORTRAIT = root.ReadBool("PORTRAIT", false);
    GUITRANS = root.ReadBool("GUITRANS", false);
    LANG = root.ReadInt("LANG", -1);
    VOLBGM = root.ReadInt("VOLBGM", 30);
    VOLSE = root.ReadInt("VOLSE", 30);
    SIZESCALE = root.ReadInt("SIZESCALE", 0);
    BTNNUM = root.ReadInt("BTNNUM", 16);

    const auto& defaults = DefaultButtons();
    for (int32_t n = 0; n < KT_BUTTON_COUNT; ++n) {
        KT_BUTTONDEF& button = Buttons[n];
        // Each missing key falls back to the matching DefaultButtons entry, so a tree with no
        // button keys gives the same buttons the constructor set.
        button.BTN_FUNC_0 = root.ReadString(IndexedKey("BTN_FUNC_0_%02d", n), defaults[n].BTN_FUNC_0.c_str());
        button.BTN_FUNC_1 = root.ReadString(IndexedKey("BTN_FUNC_1_%02d", n), defaults[n].BTN_FUNC_1.c_str());
        button.Pad = root.ReadInt(IndexedKey("BTN_PAD%02d", n), defaults[n].Pad);
        button.Key = root.ReadInt(IndexedKey("BTN_KEY%02d", n), defaults[n].Key);
        button.Enabled = root.ReadBool(IndexedKey("BTN_EN%02d", n), defaults[n].Enabled);
    }

    // The four child nodes are read before any record exists, so the stage, player and sprite
    // lists hold only GUIDs until Link runs.
    ReadStage(*root.FindChild("STAGE"));
    ReadEtc(*root.FindChild("ETC"));
    ReadExec(*root.FindChild("EXEC"));
    ReadCategory(*root.FindChild("CATEGORY"));

    // Kinds 8 and 9 are created before kind 5. If a kind 9 record and a kind 5 record share a
    // GUID, FindByGuid returns the kind 9 one.
    for (int32_t kind : kReadOrder) ReadRecords(root, kind);

    // Read after the records, so the increments NewRecord made while reading are replaced by the
    // stored counter; a missing key sets it to 0.
    GUIDCOUNTER = root.ReadInt("GUIDCOUNTER", 0);
}

void KT_PROJECT::ReadRecords(KT_NODE& root, int32_t kind) {
    const std::string countKey = IndexedKey("MNGNUM_%02d", kind);
    // With no count key for a kind, no record of that kind is made.
    if (!root.HasKey(countKey)) return;
    const int32_t count = KtCappedCount(root.ReadInt(countKey, 0), countKey.c_str());
    for (int32_t i = 0; i < count; ++i) {
        // Only the records the tree stores are made: a count alone must not fill memory with defaults.
        KT_NODE& node = *root.FindChild(IndexedKey("MNG_%02d_%04d", kind, i));
        if (node.IsEmptyNode()) continue;
        // For a kind the factory cannot make, NewRecord gives null and the node is skipped.
        KT_MNG* record = NewRecord(kind);
        if (record != nullptr) record->Read(node);
    }
}

void KT_PROJECT::ReadStage(KT_NODE& node) {
    STAGETITLE = KT_REF(node.ReadInt("STAGETITLE", 0));
    STAGERANKING = KT_REF(node.ReadInt("STAGERANKING", 0));
    STAGEPLAYER = KT_REF(node.ReadInt("STAGEPLAYER", 0));
    STAGEOP = KT_REF(node.ReadInt("STAGEOP", 0));
    STAGEED = KT_REF(node.ReadInt("STAGEED", 0));
    // Stages was emptied by Clear, so with no STAGENUM key it stays empty.
    ReadGuidList(node, "STAGENUM", "STAGE%04d", Stages);
}

void KT_PROJECT::ReadEtc(KT_NODE& node) {
    ReadGuidList(node, "SPRITENUM", "SPRITE%04d", PreloadSprites);
    ReadGuidList(node, "PLAYERNUM", "PLAYER%04d", Players);
    // A missing PARAM key reads as 0, while a missing BUTTON key keeps the value already held.
    for (int32_t i = 0; i < 3; ++i) PARAM[i] = node.ReadInt(IndexedKey("PARAM%04d", i), 0);
    for (int32_t i = 0; i < 6; ++i) BUTTON[i] = node.ReadInt(IndexedKey("BUTTON%02d", i), BUTTON[i]);
}

void KT_PROJECT::ReadExec(KT_NODE& node) {
    KT_PROJECT_EXEC& e = Exec;
    e.ENABLED = node.ReadBool("ENABLED", false);
    e.DISPLAY = node.ReadBool("DISPLAY", false);
    e.DISPDEBUG = node.ReadBool("DISPDEBUG", false);
    e.UPDATENO = node.ReadBool("UPDATENO", false);
    e.MUTEKI = node.ReadBool("MUTEKI", false);
    e.MUTE = node.ReadBool("MUTE", false);
    e.HIT = node.ReadBool("HIT", false);
    e.KEY = node.ReadBool("KEY", false);
    e.SCRIPTCMD = node.ReadBool("SCRIPTCMD", false);
    e.LOGEN = node.ReadBool("LOGEN", false);
    e.WATCHEN = node.ReadBool("WATCHEN", false);
    e.APPEARPOS = node.ReadInt("APPEARPOS", 0);
    e.WINDOWX = node.ReadInt("WINDOWX", 0);
    e.WINDOWY = node.ReadInt("WINDOWY", 0);
    e.WINDOWW = node.ReadInt("WINDOWW", 0);
    e.WINDOWH = node.ReadInt("WINDOWH", 0);
    e.DEBUGX = node.ReadInt("DEBUGX", 0);
    e.DEBUGY = node.ReadInt("DEBUGY", 0);
    e.DEBUGW = node.ReadInt("DEBUGW", 0);
    e.DEBUGH = node.ReadInt("DEBUGH", 0);
    e.BUILDX = node.ReadInt("BUILDX", 0);
    e.BUILDY = node.ReadInt("BUILDY", 0);
    e.BUILDW = node.ReadInt("BUILDW", 0);
    e.BUILDH = node.ReadInt("BUILDH", 0);
    e.DEBUGHEX = node.ReadInt("DEBUGHEX", 0);
    e.DEBUGNUM = node.ReadInt("DEBUGNUM", 8);
    e.DEBUGSCALE = node.ReadInt("DEBUGSCALE", 0);
    e.STARTTIME = node.ReadInt("STARTTIME", 0);
    e.ENDTIME = node.ReadInt("ENDTIME", 0);
    e.STAGEGUID = node.ReadInt("STAGEGUID", 0);
    e.CHARAGUID = node.ReadInt("CHARAGUID", 0);
    e.GROUPGUID = node.ReadInt("GROUPGUID", 0);
    e.DANMAKGUID = node.ReadInt("DANMAKGUID", 0);
    e.DEBUGMODE = node.ReadInt("DEBUGMODE", 0);
    if (auto watch = node.ReadArray("WATCH")) {
        // Copies the smaller of the two sizes as bytes with memcpy. A longer stored array is cut,
        // and a shorter one leaves the rest of WATCH as it was.
        const size_t n = watch->size() < e.WATCH.size() ? watch->size() : e.WATCH.size();
        if (n > 0) std::memcpy(e.WATCH.data(), watch->data(), n);
    }
    e.STARTTIME = 0;
}

void KT_PROJECT::ReadCategory(KT_NODE& node) {
    CATEGORY = node.ReadInt("CATEGORY", 0);
    // A missing or zero CATEGORY reads as 1.
    if (CATEGORY == 0) CATEGORY = 1;
    for (int32_t i = 0; i < KT_CATEGORY_NAME_COUNT; ++i) {
        const char* name = node.ReadString(IndexedKey("C_S%04d", i), "");
        // An empty or missing name keeps the name already in the slot, starting with the defaults
        // set by the constructor.
        if (name[0] != '\0') CategoryName[i] = name;
    }
}

KT_MNG* KT_PROJECT::NewRecord(int32_t kind) {
    std::unique_ptr<KT_MNG> record = KtCreateRecord(kind, *this);
    if (!record) return nullptr;
    // Each new record gets this title, the next GUIDCOUNTER value and a pointer back to this
    // project before Records takes ownership of it.
    record->TITLE = "New Title";
    record->GUID = GUIDCOUNTER++;
    record->pProject = this;
    Records.push_back(std::move(record));
    // The returned pointer stays valid while Records owns the record, that is, until Clear.
    return Records.back().get();
}

KT_MNG* KT_PROJECT::FindByGuid(int32_t guid) const {
    // The reserved GUIDs are not searched for. They return whatever record the matching project
    // slot holds, which is null after Clear and until Link resolves it.
    switch (guid) {
        case KT_GUID_NONE:
            return nullptr;
        case KT_GUID_DEBUGTAMA:
            return DEBUGTAMA.pRecord;
        case KT_GUID_DEFSEEXP:
            return DEFSEEXP.pRecord;
        case KT_GUID_DEFEXPLOSION:
            return DEFEXPLOSION.pRecord;
        default:
            break;
    }
    // A linear scan that returns the first match, so among records sharing a GUID the earliest
    // created wins.
    for (const auto& record : Records)
        if (record->GUID == guid) return record.get();
    return nullptr;
}

void KT_PROJECT::Link() {
    // Each reference is stored as soon as it is resolved, so an alias sees what its slot holds right now.
    for (KT_REF* ref :
         {&MAINLAYOUT, &MAINLAYOUTV, &SYSTEMFONT, &DEFSCRIPT, &DEBUGTAMA, &DEFEXPLOSION, &DEFSEEXP, &DEFSTAGE,
          &STAGETITLE, &STAGERANKING, &STAGEPLAYER, &STAGEOP, &STAGEED, &SEPAUSE, &OVERBGM})
        ref->Link(*this);
    // The GUID lists are linked after the single slots.
    for (auto* list : {&Stages, &Players, &PreloadSprites})
        for (KT_REF& ref : *list) ref.Link(*this);
    // Records link last, after every project slot is resolved, so any FindByGuid lookup of a
    // reserved GUID made during a record's Link sees the filled slot.
    for (const auto& record : Records) record->Link();
}
