// The project container: every record of the game, the game's settings, and the reader that turns the
// project tree (entry 0 of the package) into records. The player never writes a project.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/mt19937.h"
#include "project/kt_buttondef.h"
#include "project/kt_generators.h"
#include "project/kt_mng.h"
#include "project/kt_ref.h"

class KT_NODE;
class KT_ASSET_FACTORY;
class KT_PACK;

// The authoring tool's test-play and debug-window settings (EXEC child): kept, read by nothing in the player.
struct KT_PROJECT_EXEC {
    bool ENABLED = false, DISPLAY = false, DISPDEBUG = false, UPDATENO = false, MUTEKI = false, MUTE = false,
         HIT = false, KEY = false, SCRIPTCMD = false, LOGEN = false, WATCHEN = false;
    int32_t APPEARPOS = 0, WINDOWX = 0, WINDOWY = 0, WINDOWW = 0, WINDOWH = 0, DEBUGX = 0, DEBUGY = 0,
            DEBUGW = 0, DEBUGH = 0, BUILDX = 0, BUILDY = 0, BUILDW = 0, BUILDH = 0, DEBUGHEX = 0,
            DEBUGNUM = 8, DEBUGSCALE = 0, STARTTIME = 0, ENDTIME = 0, STAGEGUID = 0, CHARAGUID = 0,
            GROUPGUID = 0, DANMAKGUID = 0, DEBUGMODE = 0;
    std::array<uint8_t, 512> WATCH{};
};

// The test-play parameters: never in the tree; cleared before reading, so every run starts with the boot
// sequence.
struct KT_PROJECT_TESTPLAY {
    KT_REF TestTarget;
    int32_t StartFrame = 0;
    int32_t Invincible = 0;
    int32_t Mute = 0;
    int32_t HitDisplay = 0;     // collision display of a test run
    int32_t HitDisplayVar = 0;  // collision display the script's variable command reads and writes
    int32_t KeyLock = 0;
    int32_t SpawnPos = 0;  // 0 centre of the play field, 1 above it, 2 right of it
    int64_t NoQuit = 0;    // non-zero: the script's quit command does not end the program
};

inline constexpr int32_t KT_CATEGORY_NAME_COUNT = 32;

class KT_PROJECT {
public:
    // Every field at its constructor value; Buttons copied from DefaultButtons.
    KT_PROJECT();
    // Clear (the records must have released their assets first).
    ~KT_PROJECT();
    KT_PROJECT(const KT_PROJECT&) = delete;
    KT_PROJECT& operator=(const KT_PROJECT&) = delete;

    // Deletes every record, empties Stages, Players and PreloadSprites, and sets every project reference
    // (the thirteen, SEPAUSE, OVERBGM) and OVERSEQ to 0.
    void Clear();

    // Fills this project from the root node of a project tree: Clear, root keys, buttons, the sections
    // STAGE, ETC, EXEC, CATEGORY, the records kind by kind (1, 2, 3, 4, 8, 9, 5, 6, 7, 10-15), GUIDCOUNTER.
    // Nothing fails: missing keys, children and records take their defaults; counts are capped.
    void Read(KT_NODE& root);
    void ReadRecords(KT_NODE& root, int32_t kind);
    void ReadStage(KT_NODE& node);
    void ReadEtc(KT_NODE& node);
    void ReadExec(KT_NODE& node);
    void ReadCategory(KT_NODE& node);

    // Creates a record of kind 1..15 with its class's defaults, TITLE "New Title", GUID from GUIDCOUNTER
    // (which grows by 1), owner this project, appended to Records. Other kinds: null.
    KT_MNG* NewRecord(int32_t kind);

    // Resolves the project's references (with the alias rules), the three lists, then every record's Link.
    void Link();

    // 0: none; -22/-21/-20: what DEBUGTAMA/DEFSEEXP/DEFEXPLOSION hold now; otherwise the first record in
    // Records with that GUID, whatever its kind, or none.
    KT_MNG* FindByGuid(int32_t guid) const;

    // Sets the test-play parameters to zero (start-up does this before reading).
    void ClearTestPlay() { TestPlay = KT_PROJECT_TESTPLAY{}; }

    // Where Build makes images and sound players. Never null; the process default unless a test or tool
    // sets its own (the factory must outlive the project's builds).
    KT_ASSET_FACTORY& Assets() const { return *pAssets; }
    void SetAssets(KT_ASSET_FACTORY* factory);
    // The package manager the records load from: KT_PACK::Global() unless a test or tool sets its own
    // (null restores the global one).
    KT_PACK& Pack() const { return *pPack; }
    void SetPack(KT_PACK* pack);

    // 1. Paths and names.
    std::string PROJECTPATH, PROJECTNAME, OUTPUTPATH, OUTPUTNAME;
    // 2. The records in creation order; the project owns them.
    std::vector<std::unique_ptr<KT_MNG>> Records;
    // 3. GUID counter.
    int32_t GUIDCOUNTER = 1;
    // 4. The game generator first (the only one a game step may draw from, see kt_generators.h).
    KT_GENERATORS Random;
    // 5. The built-in default script (GUID -1), set by the runtime start.
    KT_MNG* SystemScript = nullptr;
    // 6. Player build.
    bool bPlayer = false;
    // 7. Texts.
    std::string TITLE, EXENAME, ICONNAME, SPLASHNAME, SAVEFOLDER = "savedata", CONFIGNAME,
                                                      GAMEOVER = "GAME OVER", CONTINUE = "CONTINUE? %d",
                                                      COUNTDOWN = "%02d", PAUSE = "PAUSE";
    // 8. Limits.
    int32_t MAXNORMAL = 5000, MAXCRITICAL = 1000, ICONIDX = 0;
    // 9. x and y are not stored; the runtime sets all four at each stage start.
    int32_t PlayX = 0, PlayY = 0, PLAYW = 384, PLAYH = 480;
    // 10. Screen size.
    int32_t SCREENW = 640, SCREENH = 480, SCREENR = 0;
    // 11. References.
    KT_REF MAINLAYOUT, MAINLAYOUTV, SYSTEMFONT, DEFSCRIPT, DEBUGTAMA, DEFEXPLOSION, DEFSEEXP, DEFSTAGE,
        STAGETITLE, STAGERANKING, STAGEPLAYER, STAGEOP, STAGEED;
    // 12. Lists.
    std::vector<KT_REF> Stages, Players, PreloadSprites;
    // 13. Flags.
    bool SCRCENTER = false, NOFADEIN = false, NAMEINPUT = true, EXECREPLAY = true, SAVESCORE = true;
    // 14. Ranking default.
    std::string RANKINGDEFAULT = "NO ENTRY";
    // 15. Pad codes: pause, left/middle/right mouse button, continue yes, continue no.
    std::array<int32_t, 6> BUTTON = {7, 0, 0, 0, 1, 2};
    // 16. Pause sound, game-over music.
    KT_REF SEPAUSE, OVERBGM;
    int32_t OVERSEQ = 0;
    // 17. Mouse, physics, demo, volume and display settings.
    bool AUTORESO = false, MOUSEUSE = false;
    int32_t MOUSECLIP = 0;
    bool BOX2DUSE = false;
    float GRAVITYX = 0.0f, GRAVITYY = 9.8f;
    int32_t VELOCITYIT = 0, POSITIONIT = 0;
    bool AUTODEMO = false;
    int32_t AUTOSEC = 10, DEMOSEC = 30, LANG = -1, VOLBGM = 30, VOLSE = 30, SIZESCALE = 0, BTNNUM = 16;
    bool VSYNC = false, FULLSCREEN = true, PORTRAIT = false, GUITRANS = false;
    // 18. Buttons.
    std::array<KT_BUTTONDEF, KT_BUTTON_COUNT> Buttons;
    // 19. Categories.
    int32_t CATEGORY = 1;
    std::array<std::string, KT_CATEGORY_NAME_COUNT> CategoryName;
    // 20. Initial lives, bombs and continues of a new game.
    std::array<int32_t, 3> PARAM = {3, 3, 3};
    // 21. Exec.
    KT_PROJECT_EXEC Exec;
    // 22. Test play.
    KT_PROJECT_TESTPLAY TestPlay;

private:
    KT_ASSET_FACTORY* pAssets;
    KT_PACK* pPack;
};

// The one project of a run: null until start-up has read it.
extern KT_PROJECT* CurrentProject;
