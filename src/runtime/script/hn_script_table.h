// The script command table: the handler of every command, by category (GROUP 0-11) and command (INDEX
// 0-21). Empty entries, the empty cell (category 0) and the older layout's gate marker (category 1) run
// CmdNone.
#pragma once

#include <cstdint>

#include "runtime/script/hn_script.h"

extern const HN_SCRIPT_TABLE ScriptCommandTable;

// The handler of (group, index) in `table`: CmdNone outside the table or for an empty entry.
HN_CMD ScriptCommandFor(const HN_SCRIPT_TABLE& table, int32_t group, int32_t index);
