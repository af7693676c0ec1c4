/*
 * Loads a sound-effect record's file from the package under a reference count and turns the loaded
 * bytes into a player. Acquire queues the load on the first reference, and IsReady polls that
 * request until the package reports it done. Build makes the player once, from bytes that are
 * present, not failed and not empty. Release frees the bytes on the last reference, while the
 * player lives on until ReleasePlayer.
 */
#include "project/kt_sound.h"

#include <algorithm>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_asset_factory.h"
#include "project/kt_write_trace.h"

KT_SOUND::KT_SOUND() : KT_MNG(KT_KIND_SOUND, KT_KIND_SOUND) {}

KT_SOUND::~KT_SOUND() {
    LoadedBytes.reset();
    VOLUME = 100;
    SOUNDNAME.clear();
    ASSERT(pHandle == nullptr);
    // The assertion only reports; the player is still freed with the record.
}

void KT_SOUND::Read(KT_NODE& node) {
    LoadedBytes.reset();
    RefCount = 0;
    VOLUME = 100;
    SOUNDNAME.clear();
    KT_MNG::Read(node);
    VOLUME = node.ReadInt("VOLUME", 0);
    SOUNDNAME = node.ReadString("SOUNDNAME", "");
}

void KT_SOUND::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "VOLUME", VOLUME);
    KtWriteString(node, "SOUNDNAME", SOUNDNAME);
}

void KT_SOUND::CollectFiles(std::vector<std::string>& files) const {
    if (!SOUNDNAME.empty()) files.push_back(SOUNDNAME);
}

void KT_SOUND::Acquire() {
    if (RefCount <= 0) {
        LoadedBytes.reset();
        KT_PACK& pack = Pack();
        // A negative size from the package counts as 0, and an empty name queues nothing and
        // leaves RequestId at -1.
        LoadedSize = SOUNDNAME.empty() ? 0 : std::max(pack.GetSize(SOUNDNAME), 0);
        RequestId = SOUNDNAME.empty() ? -1 : pack.Load(SOUNDNAME, &LoadedBytes);
        RefCount = 0;
    }
    ++RefCount;
}

bool KT_SOUND::IsReady() {
    if (!Pack().IsDone(RequestId)) return false;
    RequestId = -1;
    return true;
}

void KT_SOUND::Build() {
    if (pHandle) return;
    if (!LoadedBytes || LoadedBytes->Failed || LoadedBytes->Bytes.empty()) return;
    pHandle = Assets().Se(*LoadedBytes, SOUNDNAME);
}

void KT_SOUND::Release() {
    if (RefCount <= 0) return;
    if (--RefCount == 0) LoadedBytes.reset();
}

void KT_SOUND::ReleasePlayer() {
    if (!pHandle) return;
    pHandle->Release();
    pHandle.reset();
}
