// The second half of the sample game: every record kind beyond sprites and sounds. Each step is a function
// in a file of its own; AddSampleGameRecords runs them in order after the steps of sample_game_steps.cpp.
#pragma once

class SampleGameBuilder;

// The built-in default script, layout, stage and font as records of their own classes.
void AddSampleBuiltinRecords(SampleGameBuilder& game);
// Music (Ogg Vorbis with loop tags), the fonts, bullet patterns, paths, the character templates, a
// formation, the player ship, an effect record and a model record.
void AddSampleCharacters(SampleGameBuilder& game);
// The logic sheets of the characters of AddSampleCharacters.
void AddSampleScripts(SampleGameBuilder& game);
// Scroll maps, the HUD and ranking layouts, the stages from title to ranking, and the project references
// to them (stage scenes, stage list, player list, main layout, default bullet and explosion).
void AddSampleStages(SampleGameBuilder& game);

// Runs the three steps above in order; needs the sprites and sounds of the first steps.
void AddSampleGameRecords(SampleGameBuilder& game);
