// The world's call sites into the subsystems that land after the core: replay recorder, sound control,
// game modes, HUD layouts, players, scroll controllers, barrage emitters, collision, timeline and
// physics. Each does what is right while its subsystem is absent (no recorder: the live mask; no
// controllers: no scroll movement); none pretends to do its subsystem's work.
#include <box2d/box2d.h>

#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/hn_world.h"

// ---- Replay recorder ----
uint32_t HN_WORLD::SampleReplay(uint32_t hold, int32_t analogX, int32_t analogY) {
    Analog = {analogX, analogY};
    return hold;
}
bool HN_WORLD::ReplayPlaying() const {
    return Playback != 0;
}

// ---- Sound control ----
void HN_WORLD::UpdateBgmFade() {}
void HN_WORLD::PauseMusic() {}
void HN_WORLD::ResumeMusic() {}
void HN_WORLD::PlayBgm(KT_MNG* music) {
    Music = music;
}
void HN_WORLD::StopAllSounds() {}
void HN_WORLD::PlaySe(KT_MNG*) {}

// ---- Game modes ----
void HN_WORLD::GameOver() {}
void HN_WORLD::RunModes() {}

// ---- HUD layouts ----
void HN_WORLD::UpdateLayouts() {}
HN_LAYOUT* HN_WORLD::CreateLayout(KT_LAYOUT*) {
    return nullptr;
}
void HN_WORLD::DeleteLayout(HN_LAYOUT*) {}

// ---- Players ----
void HN_WORLD::UpdatePlayers() {}
void HN_WORLD::RespawnPlayers() {}
void HN_WORLD::KeepShipLives() {}
void HN_WORLD::ClearPlayerShip(HN_OBJECT*) {}
void HN_WORLD::PurgeFromPlayer(HN_OBJECT*) {}
void HN_WORLD::DeletePlayers() {
    Players.Reset();
}

// ---- Scroll controllers ----
void HN_WORLD::UpdateScrolls() {}
void HN_WORLD::CreateScroll(KT_STAGE_PRIO&, int32_t) {}
void HN_WORLD::DeleteScroll(KT_STAGE_PRIO& layer) {
    layer.pScroll = nullptr;
}
float HN_WORLD::LayerScrollX(const KT_STAGE_PRIO&) const {
    return 0.0f;
}
float HN_WORLD::LayerScrollY(const KT_STAGE_PRIO&) const {
    return 0.0f;
}
bool HN_WORLD::FreeScrollMapSize(int32_t&, int32_t&) const {
    return false;
}

// ---- Barrage emitters ----
void HN_WORLD::StepBarrages() {}
void HN_WORLD::RemoveBarrages(HN_OBJECT*) {}
void HN_WORLD::DeleteBarrages() {
    Barrages.Reset();
}

// ---- Collision ----
void HN_WORLD::Collide() {}

// ---- Timeline ----
void HN_WORLD::RunTimeline() {}
void HN_WORLD::SpawnQueued() {}
void HN_WORLD::ClearSpawnQueues() {
    SpawnQueue.Reset();
    FormationQueue.Reset();
}
void HN_WORLD::LeaveFormations(HN_OBJECT*) {}

// ---- Physics ----
// The world step itself is the core's; bodies land with the physics subsystem.
void HN_WORLD::StepPhysics() {
    if (Project == nullptr || !Project->BOX2DUSE || !PhysicsWorld || !PhysicsWorld->B2) return;
    PhysicsWorld->B2->Step(0.016666668f, Project->VELOCITYIT, Project->POSITIONIT);
}

// ---- Players' input and score table ----
void HN_WORLD::PassInputToFirstPlayer(uint32_t) {}
void HN_WORLD::ScoreSetDefaults() {}
void HN_WORLD::ScoreLoad() {}
