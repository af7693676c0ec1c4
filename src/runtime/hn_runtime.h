// The runtime start and the frame driver: StartRuntime turns the freshly read project into a running
// game; GameStep runs each displayed frame's game steps and draws the play field; PresentGame puts the
// game screen into the scene and swaps the play-field render targets.
#pragma once

#include <cstdint>

class HN_WORLD;
class KT_DEVICE;
class KT_PROJECT;

// 1 between StartRuntime and shutdown step 1; the game is stepped and drawn only while it is set.
extern uint8_t GameRunning;
// The one world of the run (null before StartRuntime and after DestroyWorld).
extern HN_WORLD* World;

// Upper bound on the game steps one displayed frame may run (frame step x game speed x replay speed),
// so a damaged setting cannot stall a frame.
inline constexpr int32_t kMaxStepsPerFrame = 4 * 8 * 16;

// Links the project, gives scripts their inherited sheets, loads the records needed at once, creates
// the world, sets up the fades, mouse buttons and frame accumulator, and sets GameRunning. Uses the
// program's project (CurrentProject) and device.
void StartRuntime();
// The same for a given project and device; returns the world it created (owned through `World`).
HN_WORLD* StartRuntime(KT_PROJECT& project, KT_DEVICE& device);
// Destroys the world and clears the pointer (shutdown step 4).
void DestroyWorld();

// Number of game steps one frame runs when it runs any: FrameStep x GameSpeed (x ReplaySpeed during a
// playback), each factor at least 1, bounded by kMaxStepsPerFrame.
int32_t StepsPerFrame(const KT_DEVICE& device, bool playback);
// Adds FrameAdd to the accumulator; true (and the accumulator lowered by 1) when it passed 0.9999.
bool AccumulateFrame(KT_DEVICE& device);

// One displayed frame: the game steps (when runSteps and GameRunning), the previous frame shown
// (plat::System::ShowFrame), then the play field drawn.
void GameStep(bool runSteps);
void GameStep(HN_WORLD* world, KT_DEVICE& device, bool runSteps);
// The game steps of one frame alone, without drawing: GameStep's first half, and the whole frame while
// the window is minimised. A frame that runs no step because the game is stopped (runSteps false, or not
// running) drops the input presses latched meanwhile, so they never reach a later step.
void RunGameSteps(bool runSteps);
void RunGameSteps(HN_WORLD* world, KT_DEVICE& device, bool runSteps);
// The game screen into the current render target at (x, y, w, h), then the field targets swapped. Into
// the scene it replaces the colour there and leaves the scene opaque (see plat::Scene::CopyTexture).
void PresentGame(int32_t x, int32_t y, int32_t w, int32_t h);
void PresentGame(KT_DEVICE& device, int32_t x, int32_t y, int32_t w, int32_t h);

// The front of the game screen: characters outside the play field, layouts and the system texts, drawn
// into the game screen after the frame's steps.
void DrawFront();
void DrawFront(HN_WORLD* world, KT_DEVICE& device);
