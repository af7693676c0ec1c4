#include "sample_game_steps.h"

#include "sample_game.h"
#include "sample_game_records.h"

namespace {

using SampleStep = void (*)(SampleGameBuilder&);

// In order: later steps may find what earlier steps added. Add a step: write it in a file of its own,
// declare it in sample_game_steps.h and list it here.
constexpr SampleStep kSteps[] = {
    &AddSampleSettings, &AddSampleBuiltins,   &AddSampleSprites,
    &AddSampleSounds,   &AddSampleReferences, &AddSampleGameRecords,
};

}  // namespace

void BuildSampleGame(SampleGameBuilder& game) {
    for (SampleStep step : kSteps) step(game);
}
