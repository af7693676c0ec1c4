/*
 * Fills a script's logic sheets from command lists: SetSheetColumn stacks commands in one column,
 * and SetSheetGrid places them at given cells. Both first reset the sheet to empty cells, then
 * copy each command's group, index, wait, frame and numbered parameters, and finally call
 * RebuildGates. AddSampleScript makes and registers a new script record, and BlendCell returns a
 * preset command for the sheets.
 */
#include "sample_script_builder.h"

#include <memory>

#include "sample_characters.h"
#include "sample_game.h"

void SetSheetColumn(KT_SCRIPT& script, int32_t sheet, std::initializer_list<SampleCommand> commands) {
    KT_SCRIPT_SHEET& s = script.Sheet[static_cast<size_t>(sheet)];
    s.SIZEX = 1;
    s.SIZEY = static_cast<int32_t>(commands.size());
    s.GATEX = 0;
    s.GATEY = 0;
    // assign clears any earlier contents, so setting a sheet again replaces it completely.
    s.Cells.assign(commands.size(), KT_SCRIPT_LOGIC{});
    s.LOGICNUM = s.SIZEY;
    size_t row = 0;
    for (const SampleCommand& c : commands) {
        KT_SCRIPT_LOGIC& cell = s.Cells[row++];
        cell.GROUP = static_cast<uint8_t>(c.Group);
        cell.INDEX = static_cast<uint8_t>(c.Index);
        // Column cells all leave downward, so the runner walks the column top to bottom.
        cell.OUTDIR = 0;
        cell.WAIT = static_cast<uint8_t>(c.Wait);
        cell.FRAME = c.Frame;
        for (auto [param, value] : c.Params)
            if (param >= 0 && param < 16) cell.PARAM[static_cast<size_t>(param)] = value;
    }
    // Called only after the cells and the gate are final.
    script.RebuildGates();
}

void SetSheetGrid(KT_SCRIPT& script, int32_t sheet, int32_t columns, int32_t rows,
                  std::initializer_list<SampleCell> cells, int32_t gateX, int32_t gateY) {
    KT_SCRIPT_SHEET& s = script.Sheet[static_cast<size_t>(sheet)];
    s.SIZEX = columns;
    s.SIZEY = rows;
    s.GATEX = gateX;
    s.GATEY = gateY;
    // A 2 x 7 grid gets 14 cells; unlisted cells keep default values.
    s.Cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), KT_SCRIPT_LOGIC{});
    s.LOGICNUM = columns * rows;
    for (const SampleCell& c : cells) {
        // Cells outside the grid are skipped; a cell listed twice takes the later command's
        // fields, but parameters it does not set keep the earlier values.
        if (c.X < 0 || c.Y < 0 || c.X >= columns || c.Y >= rows) continue;
        // Cells are stored row by row, so (1, 4) in a two-column grid is index 4 * 2 + 1 = 9.
        KT_SCRIPT_LOGIC& cell = s.Cells[static_cast<size_t>(c.Y) * static_cast<size_t>(columns) + c.X];
        cell.GROUP = static_cast<uint8_t>(c.Command.Group);
        cell.INDEX = static_cast<uint8_t>(c.Command.Index);
        cell.OUTDIR = static_cast<uint8_t>(c.OutDir);
        cell.WAIT = static_cast<uint8_t>(c.Command.Wait);
        cell.FRAME = c.Command.Frame;
        for (auto [param, value] : c.Command.Params)
            if (param >= 0 && param < 16) cell.PARAM[static_cast<size_t>(param)] = value;
    }
    script.RebuildGates();
}

KT_SCRIPT& AddSampleScript(SampleGameBuilder& game, const char* title) {
    auto script = std::make_unique<KT_SCRIPT>();
    script->TITLE = title;
    script->CATEGORY2 = 4;
    // Add registers the record under KT_SCRIPT::KIND, and the returned reference is owned by the
    // project.
    return game.Add(std::move(script));
}

SampleCommand BlendCell(int32_t kind) {
    // Only parameter 3, holding the blend kind, is set; every other parameter stays 0.
    return {sample::kDraw, sample::draw::Method, sample::kNoWait, 0, {{3, kind}}};
}
