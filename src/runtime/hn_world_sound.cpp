// The world's call sites into sound control. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::UpdateBgmFade() {}
void HN_WORLD::PauseMusic() {}
void HN_WORLD::ResumeMusic() {}
void HN_WORLD::PlayBgm(KT_MNG* music) {
    Music = music;
}
void HN_WORLD::StopAllSounds() {}
void HN_WORLD::PlaySe(KT_MNG*) {}
