/*
 * Runs the built-in, character, script and stage record steps in that order on one builder.
 */
#include "sample_game_records.h"

#include "sample_game.h"

void AddSampleGameRecords(SampleGameBuilder& game) {
    AddSampleBuiltinRecords(game);
    AddSampleCharacters(game);
    AddSampleScripts(game);
    AddSampleStages(game);
}
