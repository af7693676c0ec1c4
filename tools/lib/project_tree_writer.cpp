/*
 * Builds a KT_NODE tree from the contents of a KT_PROJECT. WriteProjectTree first puts the plain
 * settings and the per-button keys on the root. It then fills four child sections through the
 * helpers above, writes every record into its own numbered child grouped by MNGID, and writes
 * GUIDCOUNTER last. FlattenProjectTree wraps this around a temporary root: Init, write, Flatten,
 * Free, in that order. The flat bytes are copied out before Free.
 */
#include "project_tree_writer.h"

#include <cstdio>
#include <string>

#include "data/indexed_key.h"
#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// Writes a list of references as a count key followed by one key per entry, keyed by its position.
// Only each entry's GUID is stored, not the object it refers to. Example: three stages give
// STAGENUM = 3 and then STAGE0000, STAGE0001 and STAGE0002 holding their GUIDs. An empty list
// writes only the count, 0.
void WriteGuidList(KT_NODE& node, const char* countKey, const char* itemFormat,
                   const std::vector<KT_REF>& list) {
    KtWriteInt(node, countKey, static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        KtWriteInt(node, IndexedKey(itemFormat, static_cast<int32_t>(i)).c_str(), list[i].GUID);
}

// The five fixed stage references go first as bare GUIDs, then the ordered stage list under
// STAGENUM / STAGE%04d.
void WriteStage(const KT_PROJECT& p, KT_NODE& node) {
    KtWriteInt(node, "STAGETITLE", p.STAGETITLE.GUID);
    KtWriteInt(node, "STAGERANKING", p.STAGERANKING.GUID);
    KtWriteInt(node, "STAGEPLAYER", p.STAGEPLAYER.GUID);
    KtWriteInt(node, "STAGEOP", p.STAGEOP.GUID);
    KtWriteInt(node, "STAGEED", p.STAGEED.GUID);
    WriteGuidList(node, "STAGENUM", "STAGE%04d", p.Stages);
}

void WriteEtc(const KT_PROJECT& p, KT_NODE& node) {
    WriteGuidList(node, "SPRITENUM", "SPRITE%04d", p.PreloadSprites);
    WriteGuidList(node, "PLAYERNUM", "PLAYER%04d", p.Players);
    // PARAM always has three slots with four-digit suffixes, and BUTTON always has six with
    // two-digit suffixes. The key widths differ between the two, so a reader must use the same
    // formats.
    for (int32_t i = 0; i < 3; ++i) KtWriteInt(node, IndexedKey("PARAM%04d", i).c_str(), p.PARAM[i]);
    for (int32_t i = 0; i < 6; ++i) KtWriteInt(node, IndexedKey("BUTTON%02d", i).c_str(), p.BUTTON[i]);
}

// Copies every debug/run setting of the Exec block, flags first, then integers, then the WATCH
// array. Each value goes under its own key, so the order only affects the layout of the node.
void WriteExec(const KT_PROJECT_EXEC& e, KT_NODE& node) {
    KtWriteBool(node, "ENABLED", e.ENABLED);
    KtWriteBool(node, "DISPLAY", e.DISPLAY);
    KtWriteBool(node, "DISPDEBUG", e.DISPDEBUG);
    KtWriteBool(node, "UPDATENO", e.UPDATENO);
    KtWriteBool(node, "MUTEKI", e.MUTEKI);
    KtWriteBool(node, "MUTE", e.MUTE);
    KtWriteBool(node, "HIT", e.HIT);
    KtWriteBool(node, "KEY", e.KEY);
    KtWriteBool(node, "SCRIPTCMD", e.SCRIPTCMD);
    KtWriteBool(node, "LOGEN", e.LOGEN);
    KtWriteBool(node, "WATCHEN", e.WATCHEN);
    KtWriteInt(node, "APPEARPOS", e.APPEARPOS);
    KtWriteInt(node, "WINDOWX", e.WINDOWX);
    KtWriteInt(node, "WINDOWY", e.WINDOWY);
    KtWriteInt(node, "WINDOWW", e.WINDOWW);
    KtWriteInt(node, "WINDOWH", e.WINDOWH);
    KtWriteInt(node, "DEBUGX", e.DEBUGX);
    KtWriteInt(node, "DEBUGY", e.DEBUGY);
    KtWriteInt(node, "DEBUGW", e.DEBUGW);
    KtWriteInt(node, "DEBUGH", e.DEBUGH);
    KtWriteInt(node, "BUILDX", e.BUILDX);
    KtWriteInt(node, "BUILDY", e.BUILDY);
    KtWriteInt(node, "BUILDW", e.BUILDW);
    KtWriteInt(node, "BUILDH", e.BUILDH);
    KtWriteInt(node, "DEBUGHEX", e.DEBUGHEX);
    KtWriteInt(node, "DEBUGNUM", e.DEBUGNUM);
    KtWriteInt(node, "DEBUGSCALE", e.DEBUGSCALE);
    KtWriteInt(node, "STARTTIME", e.STARTTIME);
    KtWriteInt(node, "ENDTIME", e.ENDTIME);
    KtWriteInt(node, "STAGEGUID", e.STAGEGUID);
    KtWriteInt(node, "CHARAGUID", e.CHARAGUID);
    KtWriteInt(node, "GROUPGUID", e.GROUPGUID);
    KtWriteInt(node, "DANMAKGUID", e.DANMAKGUID);
    KtWriteInt(node, "DEBUGMODE", e.DEBUGMODE);
    // WATCH is written whole as one array of its current size, rather than as indexed keys.
    node.WriteArray("WATCH", e.WATCH.data(), static_cast<int32_t>(e.WATCH.size()));
}

// Writes the selected CATEGORY value, then all KT_CATEGORY_NAME_COUNT names as C_S0000, C_S0001,
// and so on. Empty names are written too.
void WriteCategory(const KT_PROJECT& p, KT_NODE& node) {
    KtWriteInt(node, "CATEGORY", p.CATEGORY);
    for (int32_t i = 0; i < KT_CATEGORY_NAME_COUNT; ++i)
        KtWriteString(node, IndexedKey("C_S%04d", i).c_str(), p.CategoryName[i]);
}

}  // namespace

// Writes straight into root and never clears it first, so root should be freshly initialised.
void WriteProjectTree(KT_PROJECT& p, KT_NODE& root) {
    KtWriteString(root, "PROJECTPATH", p.PROJECTPATH);
    KtWriteString(root, "PROJECTNAME", p.PROJECTNAME);
    KtWriteString(root, "OUTPUTPATH", p.OUTPUTPATH);
    KtWriteString(root, "OUTPUTNAME", p.OUTPUTNAME);
    KtWriteString(root, "TITLE", p.TITLE);
    KtWriteString(root, "EXENAME", p.EXENAME);
    KtWriteString(root, "ICONNAME", p.ICONNAME);
    KtWriteString(root, "SPLASHNAME", p.SPLASHNAME);
    KtWriteString(root, "SAVEFOLDER", p.SAVEFOLDER);
    KtWriteString(root, "CONFIGNAME", p.CONFIGNAME);
    KtWriteString(root, "GAMEOVER", p.GAMEOVER);
    KtWriteString(root, "CONTINUE", p.CONTINUE);
    KtWriteString(root, "COUNTDOWN", p.COUNTDOWN);
    KtWriteString(root, "PAUSE", p.PAUSE);

    KtWriteInt(root, "MAXNORMAL", p.MAXNORMAL);
    KtWriteInt(root, "MAXCRITICAL", p.MAXCRITICAL);
    KtWriteInt(root, "ICONIDX", p.ICONIDX);
    KtWriteInt(root, "PLAYW", p.PLAYW);
    KtWriteInt(root, "PLAYH", p.PLAYH);
    KtWriteInt(root, "SCREENW", p.SCREENW);
    KtWriteInt(root, "SCREENH", p.SCREENH);
    KtWriteInt(root, "SCREENR", p.SCREENR);
    KtWriteInt(root, "SYSTEMFONT", p.SYSTEMFONT.GUID);
    KtWriteInt(root, "MAINLAYOUT", p.MAINLAYOUT.GUID);
    KtWriteInt(root, "MAINLAYOUTV", p.MAINLAYOUTV.GUID);
    KtWriteInt(root, "DEFSCRIPT", p.DEFSCRIPT.GUID);
    KtWriteInt(root, "DEBUGTAMA", p.DEBUGTAMA.GUID);
    KtWriteInt(root, "DEFEXPLOSION", p.DEFEXPLOSION.GUID);
    KtWriteInt(root, "DEFSEEXP", p.DEFSEEXP.GUID);
    KtWriteInt(root, "DEFSTAGE", p.DEFSTAGE.GUID);
    KtWriteInt(root, "SEPAUSE", p.SEPAUSE.GUID);
    KtWriteInt(root, "OVERBGM", p.OVERBGM.GUID);
    KtWriteInt(root, "OVERSEQ", p.OVERSEQ);

    KtWriteBool(root, "SCRCENTER", p.SCRCENTER);
    KtWriteBool(root, "NOFADEIN", p.NOFADEIN);
    KtWriteBool(root, "NAMEINPUT", p.NAMEINPUT);
    KtWriteBool(root, "EXECREPLAY", p.EXECREPLAY);
    KtWriteBool(root, "SAVESCORE", p.SAVESCORE);
    KtWriteString(root, "RANKINGDEFAULT", p.RANKINGDEFAULT);
    KtWriteBool(root, "AUTORESO", p.AUTORESO);
    KtWriteBool(root, "MOUSEUSE", p.MOUSEUSE);
    KtWriteInt(root, "MOUSECLIP", p.MOUSECLIP);
    KtWriteBool(root, "BOX2DUSE", p.BOX2DUSE);
    KtWriteFloat(root, "GRAVITYX", p.GRAVITYX);
    KtWriteFloat(root, "GRAVITYY", p.GRAVITYY);
    KtWriteInt(root, "VELOCITYIT", p.VELOCITYIT);
    KtWriteInt(root, "POSITIONIT", p.POSITIONIT);
    KtWriteBool(root, "AUTODEMO", p.AUTODEMO);
    KtWriteInt(root, "AUTOSEC", p.AUTOSEC);
    KtWriteInt(root, "DEMOSEC", p.DEMOSEC);
    KtWriteBool(root, "VSYNC", p.VSYNC);
    KtWriteBool(root, "FULLSCREEN", p.FULLSCREEN);
    KtWriteBool(root, "PORTRAIT", p.PORTRAIT);
    KtWriteBool(root, "GUITRANS", p.GUITRANS);
    KtWriteInt(root, "LANG", p.LANG);
    KtWriteInt(root, "VOLBGM", p.VOLBGM);
    KtWriteInt(root, "VOLSE", p.VOLSE);
    KtWriteInt(root, "SIZESCALE", p.SIZESCALE);
    KtWriteInt(root, "BTNNUM", p.BTNNUM);

    // All KT_BUTTON_COUNT button definitions are written, whatever BTNNUM says. Each gets five
    // keys sharing the two-digit suffix n, e.g. BTN_KEY03 and BTN_EN03 for n = 3.
    for (int32_t n = 0; n < KT_BUTTON_COUNT; ++n) {
        const KT_BUTTONDEF& b = p.Buttons[n];
        KtWriteString(root, IndexedKey("BTN_FUNC_0_%02d", n).c_str(), b.BTN_FUNC_0);
        KtWriteString(root, IndexedKey("BTN_FUNC_1_%02d", n).c_str(), b.BTN_FUNC_1);
        KtWriteInt(root, IndexedKey("BTN_PAD%02d", n).c_str(), b.Pad);
        KtWriteInt(root, IndexedKey("BTN_KEY%02d", n).c_str(), b.Key);
        KtWriteBool(root, IndexedKey("BTN_EN%02d", n).c_str(), b.Enabled);
    }

    // Each CreateChild result is dereferenced right away, so this relies on it returning a usable
    // node.
    WriteStage(p, *root.CreateChild("STAGE"));
    WriteEtc(p, *root.CreateChild("ETC"));
    WriteExec(p.Exec, *root.CreateChild("EXEC"));
    WriteCategory(p, *root.CreateChild("CATEGORY"));

    // Records are rescanned once per kind, numbering each kind from zero in the order they sit in
    // Records. Kind 0 and kinds at or above KT_KIND_COUNT are never written. Example: records with
    // MNGID 2, 3, 2 become MNG_02_0000, MNG_03_0000 and MNG_02_0001. The counts are MNGNUM_02 = 2
    // and MNGNUM_03 = 1.
    for (int32_t kind = 1; kind < KT_KIND_COUNT; ++kind) {
        int32_t index = 0;
        for (const auto& record : p.Records) {
            if (record->MNGID != kind) continue;
            record->Write(*root.CreateChild(IndexedKey("MNG_%02d_%04d", kind, index)));
            ++index;
        }
        // The count key appears only for kinds that had at least one record, so a missing
        // MNGNUM_xx means none.
        if (index > 0) KtWriteInt(root, IndexedKey("MNGNUM_%02d", kind).c_str(), index);
    }

    // Written after the records, so it holds the counter as it stands once all of them are
    // written.
    KtWriteInt(root, "GUIDCOUNTER", p.GUIDCOUNTER);
}

// The tree lives only inside this call. Flatten's result is taken before Free releases the nodes.
std::vector<uint8_t> FlattenProjectTree(KT_PROJECT& project) {
    KT_NODE root;
    root.Init();
    WriteProjectTree(project, root);
    std::vector<uint8_t> flat = root.Flatten();
    root.Free();
    return flat;
}
