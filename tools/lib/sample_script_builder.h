// Helpers of the sample game's content steps: logic sheets written as a column of commands, and records
// replaced by their class where an earlier step made a plain one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "project/kt_script.h"

class SampleGameBuilder;

// One command of a sheet column: category, command, wait mode (0 none, 1 completed, 2 FRAME frames) and
// the parameters that differ from 0.
struct SampleCommand {
    int32_t Group = 0;
    int32_t Index = 0;
    int32_t Wait = 0;
    int32_t Frame = 0;
    std::initializer_list<std::pair<int32_t, int32_t>> Params;
};

// Makes sheet `sheet` of `script` one column of the commands, top to bottom, with its gate at the top; the
// runner walks down and returns to the gate after the last row.
void SetSheetColumn(KT_SCRIPT& script, int32_t sheet, std::initializer_list<SampleCommand> commands);

// A new script record (every sheet without a gate) titled `title`, added to the game.
KT_SCRIPT& AddSampleScript(SampleGameBuilder& game, const char* title);
