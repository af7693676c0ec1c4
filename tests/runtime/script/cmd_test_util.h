// A character with a script runner in a small world, and cells handed straight to a command handler the
// way the runner does: enter, then run calls.
#pragma once

#include <initializer_list>
#include <utility>

#include "project/kt_script.h"
#include "runtime/runtime_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace tess::test {

struct CmdFixture : RuntimeFixture {
    KT_OBJECT* templ = nullptr;
    HN_OBJECT* o = nullptr;
    HN_TASK task;

    // A runner `o` of template `templ` (kept alive by its script) at (100, 100).
    explicit CmdFixture(int32_t maxNormal = 24, int32_t maxCritical = 4)
        : RuntimeFixture(maxNormal, maxCritical) {
        templ = Template(MF_NO_SELF_DESTRUCT);
        o = Runner(templ, 100, 100);
    }
    // Only the world: the test makes `templ` and `o` itself, in the order its case needs.
    struct Empty {};
    CmdFixture(Empty, int32_t maxNormal, int32_t maxCritical) : RuntimeFixture(maxNormal, maxCritical) {}
    // A character of template t at (x, y) whose runner can run cells.
    HN_OBJECT* Runner(const KT_OBJECT* t, float x, float y) {
        HN_OBJECT* c = Spawn(t, x, y);
        if (c != nullptr) {
            c->Script.pObject = c;
            c->Script.pWorld = world.get();
        }
        return c;
    }
    static KT_SCRIPT_LOGIC Cell(uint8_t group, uint8_t index,
                                std::initializer_list<std::pair<int, int32_t>> params,
                                uint8_t wait = WAIT_NONE, int32_t frame = 0) {
        KT_SCRIPT_LOGIC c;
        c.GROUP = group;
        c.INDEX = index;
        c.WAIT = wait;
        c.FRAME = frame;
        for (auto [n, v] : params) c.PARAM[static_cast<size_t>(n)] = v;
        return c;
    }
    // Enters the cell on character c and returns the result of its first run call.
    HN_SCRIPT_RESULT Enter(HN_CMD cmd, const KT_SCRIPT_LOGIC& cell, HN_OBJECT* c = nullptr) {
        HN_OBJECT* who = c != nullptr ? c : o;
        task.Phase = PHASE_ENTER;
        task.Wait = cell.FRAME;
        cmd(who->Script, task, cell);
        task.Phase = PHASE_RUN;
        return cmd(who->Script, task, cell);
    }
    // One more run call.
    HN_SCRIPT_RESULT Run(HN_CMD cmd, const KT_SCRIPT_LOGIC& cell, HN_OBJECT* c = nullptr) {
        HN_OBJECT* who = c != nullptr ? c : o;
        task.Phase = PHASE_RUN;
        return cmd(who->Script, task, cell);
    }
    int32_t& Var(int32_t n) { return o->Locals[static_cast<size_t>(n)]; }
    // A logic sheet of one column of `rows` empty cells, entered at the top, for the real interpreter; the
    // test fills the cells of Sheet[0] and rebuilds the gates.
    KT_SCRIPT* ColumnScript(int32_t rows) {
        auto* s = static_cast<KT_SCRIPT*>(project->NewRecord(KT_KIND_SCRIPT));
        KT_SCRIPT_SHEET& sheet = s->Sheet[0];
        sheet.SIZEX = 1;
        sheet.SIZEY = rows;
        sheet.Cells.assign(static_cast<size_t>(rows), KT_SCRIPT_LOGIC{});
        sheet.LOGICNUM = rows;
        sheet.GATEX = sheet.GATEY = 0;
        return s;
    }
};

// Packs two 16-bit halves into one parameter.
inline int32_t Halves(int32_t low, int32_t high) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

}  // namespace tess::test
