// Script cells of the sample game rewritten and run: the input picks cells in the sheets of the scripts that
// stage 1's characters and the players' characters run, writes into each a command from the real command
// table with raw parameter words (the extremes, float bits that are NaN or infinite, GUIDs of records of
// any kind), then the game starts stage 1 headless and runs a few hundred steps with the shot held and the
// ship moving. Under libFuzzer a single step of more than a second of processor time aborts (a runaway loop);
// memory that grows without bound trips the fuzzer's memory limits.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "held_buttons.h"
#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_script.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/script/hn_script_table.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/fuzz_support.h"
#include "support/headless_assets.h"

// Under the leak sanitizer: what fontconfig (asked for the sample game's fonts) keeps until the process ends
// is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

constexpr int kSteps = 300;
constexpr size_t kMaxEdits = 24;

// Reads the input front to back; past its end every read gives 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t Word16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t Word32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct Command {
    uint8_t group, index;
};

// Every (category, command) the table gives a handler, the empty cell first.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = [] {
        std::vector<Command> out{{0, 0}};
        for (int32_t g = 0; g < SCRIPT_GROUPS; ++g)
            for (int32_t i = 0; i < SCRIPT_COMMANDS; ++i)
                if (ScriptCommandFor(ScriptCommandTable, g, i) != CmdNone)
                    out.push_back({static_cast<uint8_t>(g), static_cast<uint8_t>(i)});
        return out;
    }();
    return commands;
}

// The sample game written once into a scratch folder and mounted for the life of the process.
struct Game {
    KT_PACK pack;
    testsupport::HeadlessAssetFactory assets;
    std::string saveDir;
    Game() {
        fuzzsupport::Quiet();
        const std::string dir = fuzzsupport::ScratchDir("script_cells");
        saveDir = fuzzsupport::ScratchDir("script_cells_saves");
        std::string error;
        {
            SampleGameBuilder game;
            BuildSampleGame(game);
            if (!game.Write(dir, &error)) {
                std::fprintf(stderr, "sample game: %s\n", error.c_str());
                std::abort();
            }
        }
        if (!pack.Mount(dir + "/" + kSamplePackageName, &error)) {
            std::fprintf(stderr, "sample game: %s\n", error.c_str());
            std::abort();
        }
    }
};

Game& TheGame() {
    static Game* game = new Game;  // lives as long as the process, like the player's package
    return *game;
}

void AddScriptsOf(const KT_REF& ref, std::vector<KT_SCRIPT*>& out) {
    const auto* object = ref.As<KT_OBJECT>();
    if (object == nullptr) return;
    for (const KT_REF& s : object->Scripts)
        if (auto* script = s.As<KT_SCRIPT>();
            script && std::find(out.begin(), out.end(), script) == out.end())
            out.push_back(script);
}

// The scripts run by stage 1's characters and by every player's characters.
std::vector<KT_SCRIPT*> ScriptsInPlay(KT_PROJECT& project) {
    std::vector<KT_SCRIPT*> out;
    if (!project.Stages.empty())
        if (auto* stage = project.Stages[0].As<KT_STAGE>()) {
            stage->CollectObjects();
            for (const KT_REF& ref : stage->Preload) AddScriptsOf(ref, out);
        }
    for (const KT_REF& p : project.Players)
        if (auto* player = p.As<KT_PLAYER>()) {
            player->CollectObjects();
            for (const KT_REF& ref : player->Objects) AddScriptsOf(ref, out);
        }
    return out;
}

// A parameter word: mostly the values that break arithmetic and lookups, sometimes raw.
int32_t ParamWord(Reader& in, const KT_PROJECT& project) {
    const uint8_t pick = in.Byte();
    switch (pick % 16) {
        case 0:
            return INT32_MIN;
        case 1:
            return INT32_MAX;
        case 2:
            return -1;
        case 3:
            return 0;
        case 4:
            return std::bit_cast<int32_t>(0x7FC00000u);  // NaN
        case 5:
            return std::bit_cast<int32_t>(0x7F800000u);  // +infinity
        case 6:
            return std::bit_cast<int32_t>(0xFF800000u);  // -infinity
        case 7:
        case 8: {  // the GUID of any record, whatever its kind
            if (project.Records.empty()) return 0;
            const auto& record = project.Records[in.Word16() % project.Records.size()];
            return record ? record->GUID : 0;
        }
        case 9:
            return static_cast<int8_t>(in.Byte());  // small, either sign
        case 10:
            return INT32_MIN + static_cast<int32_t>(in.Byte());
        case 11:
            return INT32_MAX - static_cast<int32_t>(in.Byte());
        case 12:
            return std::bit_cast<int32_t>(std::bit_cast<uint32_t>(3.0e38f) ^ in.Byte());  // near FLT_MAX
        default:
            return static_cast<int32_t>(in.Word32());
    }
}

// One edit: a cell of a sheet of one of the scripts, given a command, its waits and parameters.
void Edit(Reader& in, const std::vector<KT_SCRIPT*>& scripts, const KT_PROJECT& project) {
    KT_SCRIPT& script = *scripts[in.Byte() % scripts.size()];
    KT_SCRIPT_SHEET& sheet = script.Sheet[in.Byte() % KT_SCRIPT::SHEET_COUNT];
    if (sheet.Cells.empty()) return;
    const KT_SCRIPT_GATE& gate = script.Gate[static_cast<size_t>(&sheet - script.Sheet.data())];
    const uint16_t at = in.Word16();
    // Mostly a cell the sheet already holds, or its gate cell (which always runs), so that the edit lies on
    // a path a task walks; sometimes any cell.
    const size_t stored = sheet.Cells.StoredCount();
    size_t index = (at >> 2) % sheet.Cells.size();
    if ((at & 3) == 2 && gate.HasCell() && static_cast<size_t>(gate.Cell) < sheet.Cells.size())
        index = static_cast<size_t>(gate.Cell);
    else if ((at & 3) < 2 && stored > 0)
        index = (at >> 2) % stored;
    KT_SCRIPT_LOGIC& cell = sheet.Cells[index];
    const uint8_t what = in.Byte();
    if ((what & 1) != 0) {  // a new command; otherwise the cell keeps its own
        const Command c = Commands()[in.Byte() % Commands().size()];
        cell.GROUP = c.group;
        cell.INDEX = c.index;
    }
    if ((what & 2) != 0) {
        cell.OUTDIR = in.Byte() % 3 == 2 ? KT_SCRIPT_LOGIC::DIR_NONE : static_cast<uint8_t>(in.Byte() & 1);
        cell.WAIT = static_cast<uint8_t>(in.Byte() % 4);
        cell.FRAME = ParamWord(in, project);
    }
    const uint16_t mask = in.Word16();  // the parameters to write
    for (int32_t p = 0; p < KT_SCRIPT_LOGIC::PARAM_COUNT; ++p)
        if ((mask >> p) & 1) cell.PARAM[static_cast<size_t>(p)] = ParamWord(in, project);
}

uint32_t HeldAt(int step) {
    constexpr std::array<uint32_t, 4> moves = {kt_mask::kLeft, kt_mask::kUp, kt_mask::kRight, kt_mask::kDown};
    uint32_t hold = (step % 20) < 17 ? 0x1u : 0u;  // shot, released now and then
    if (step == 150) hold |= 0x2u;                 // one bomb
    return hold | moves[static_cast<size_t>(step / 25) % moves.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& game = TheGame();
    std::unique_ptr<KT_PROJECT> project = KtLoadProjectFromPackage(game.pack);
    if (!project) std::abort();  // the sample game always loads
    project->SetPack(&game.pack);
    project->SetAssets(&game.assets);
    project->SAVEFOLDER = game.saveDir;
    project->Link();
    const std::vector<KT_SCRIPT*> scripts = ScriptsInPlay(*project);
    if (scripts.empty()) std::abort();

    Reader in(data, size);
    for (size_t e = 0; e < kMaxEdits && !in.Done(); ++e) Edit(in, scripts, *project);

    auto device = std::make_unique<KT_DEVICE>();
    HN_WORLD* world = StartRuntime(*project, *device);  // links again: the new GUIDs are resolved
    if (world != nullptr) {
        world->TickSource = [] { return 20261215u; };
        world->Tick();  // boot: seeds the game, goes to the title
        world->AddPlayer(0);
        world->Mode = MODE_GAME;
        world->SubState = 0;
        world->StageIndex = 0;
        for (int step = 0; step < kSteps; ++step) {
            FeedHeldButtons(*device, HeldAt(step));
#ifdef TESS_LIBFUZZER
            // Processor time, not wall time: a busy machine must not make a finding of a normal step.
            const std::clock_t start = std::clock();
            world->Tick();
            if (std::clock() - start > CLOCKS_PER_SEC) {
                std::fprintf(stderr, "step %d took more than a second of processor time\n", step);
                std::abort();
            }
#else
            world->Tick();
#endif
        }
        if (world->Stage != nullptr) world->EndStage();
    }
    GameRunning = 0;
    DestroyWorld();
    KtReleaseSoundPlayers(*project);
    return 0;
}
