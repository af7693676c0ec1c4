// Helpers of the sample game's content steps: logic sheets written as a column of commands, and records
// replaced by their class where an earlier step made a plain one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "project/kt_script.h"

class SampleGameBuilder;

// One command of a sheet column: category, command, wait mode (0 none, 1 completed, 2 FRAME frames) and
// the parameters that differ from 0, as (parameter number, value) pairs. The pairs are copied, so a
// command can be made by a helper and kept.
struct SampleCommand {
    SampleCommand(int32_t group, int32_t index, int32_t wait, int32_t frame,
                  std::initializer_list<std::pair<int32_t, int32_t>> params)
        : Group(group), Index(index), Wait(wait), Frame(frame), Params(params) {}
    int32_t Group = 0;
    int32_t Index = 0;
    int32_t Wait = 0;
    int32_t Frame = 0;
    std::vector<std::pair<int32_t, int32_t>> Params;
};

// One cell of a sheet grid: its column and row, the command and the direction the runner leaves it in
// (0 down, 1 right, 255 none).
struct SampleCell {
    int32_t X = 0, Y = 0;
    SampleCommand Command;
    int32_t OutDir = 0;
};

// Two signed 16-bit values in one parameter, as the commands that take halves read them.
constexpr int32_t Halves(int32_t low, int32_t high) {
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) | (static_cast<uint32_t>(high) << 16));
}

// Makes sheet `sheet` of `script` a grid of `columns` x `rows` empty cells with the given cells filled in,
// its gate at (gateX, gateY). A branching command (result "branch right") continues in the next column.
void SetSheetGrid(KT_SCRIPT& script, int32_t sheet, int32_t columns, int32_t rows,
                  std::initializer_list<SampleCell> cells, int32_t gateX = 0, int32_t gateY = 0);

// Makes sheet `sheet` of `script` one column of the commands, top to bottom, with its gate at the top; the
// runner walks down and returns to the gate after the last row.
void SetSheetColumn(KT_SCRIPT& script, int32_t sheet, std::initializer_list<SampleCommand> commands);

// A DRAW Method cell that sets blend kind `kind` (sample::kBlendAlpha or kBlendAdd).
SampleCommand BlendCell(int32_t kind);

// A new script record (every sheet without a gate) titled `title`, added to the game.
KT_SCRIPT& AddSampleScript(SampleGameBuilder& game, const char* title);
