// Records the sample game's attract-mode demo at build time: the player's own runtime plays the package
// just written, from boot, with the play-through input (sample_play_input.h), and the player's own replay
// recorder keeps the game. Once the first stage has run for as long as a demo lasts (DEMOSEC) and a little
// more, the recording is finished and written as "demo00.bin" beside the package, in the replay format
// the title's attract mode reads.
#pragma once

#include <string>

// Plays "<folder>/Tessaroon.DAT" headless (no window, no texture, no sound device) and writes
// "<folder>/demo00.bin". False, with a reason, when the package does not load or the game does not reach
// its first stage.
bool RecordSampleDemo(const std::string& folder, std::string* error = nullptr);

// The steps of game input the demo holds beyond DEMOSEC seconds, so that its playback never runs out.
inline constexpr int kDemoSpareSteps = 300;
