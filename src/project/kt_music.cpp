/*
 * Reads and writes the music record's base keys, VOLUME and MUSICNAME, and reports the one file it
 * names. Playback state lives in pHandle and the fade fields.
 */
#include "project/kt_music.h"

#include "audio/kt_bgm.h"
#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_write_trace.h"

KT_MUSIC::KT_MUSIC() : KT_MNG(KT_KIND_MUSIC, KT_KIND_MUSIC) {}

KT_MUSIC::~KT_MUSIC() {
    VOLUME = 100;
    MUSICNAME.clear();
    ASSERT(pHandle == nullptr);
}

void KT_MUSIC::Read(KT_NODE& node) {
    // A reread record starts with no fade running.
    FadeActive = false;
    VOLUME = 100;
    MUSICNAME.clear();
    KT_MNG::Read(node);
    VOLUME = node.ReadInt("VOLUME", 0);
    MUSICNAME = node.ReadString("MUSICNAME", "");
}

void KT_MUSIC::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "VOLUME", VOLUME);
    KtWriteString(node, "MUSICNAME", MUSICNAME);
}

void KT_MUSIC::CollectFiles(std::vector<std::string>& files) const {
    if (!MUSICNAME.empty()) files.push_back(MUSICNAME);
}
