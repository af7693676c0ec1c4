// The content steps of the sample game, one function per file, run in the order of sample_game_steps.cpp.
#pragma once

class SampleGameBuilder;

// Project settings, button definitions, the preload list and the project references to records.
void AddSampleSettings(SampleGameBuilder& game);
// The built-in system records -1..-5 (default script, layout, stage, font, and the system sprite).
void AddSampleBuiltins(SampleGameBuilder& game);
// Sprites with generated bank images, patterns, hit rectangles and animations.
void AddSampleSprites(SampleGameBuilder& game);
// Sound effects with generated WAV files.
void AddSampleSounds(SampleGameBuilder& game);
// Links the settings to the records the other steps made (pause sound, explosion sound, preload list).
void AddSampleReferences(SampleGameBuilder& game);
