/*
 * At shutdown, walks every project record, releasing each sound record's player and closing then
 * deleting each music record's player; a record with no player is skipped.
 */
#include "project/kt_sound_players.h"

#include "audio/kt_bgm.h"
#include "project/kt_music.h"
#include "project/kt_project.h"
#include "project/kt_sound.h"

void KtReleaseSoundPlayers(KT_PROJECT& project) {
    for (const auto& record : project.Records) {
        if (auto* sound = dynamic_cast<KT_SOUND*>(record.get())) {
            sound->ReleasePlayer();
        } else if (auto* music = dynamic_cast<KT_MUSIC*>(record.get())) {
            if (music->pHandle) {
                music->pHandle->Close();
                music->pHandle.reset();
            }
        }
    }
}
