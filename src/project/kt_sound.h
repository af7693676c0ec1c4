// The sound-effect record (kind 2): a file in the package loaded whole and made into a KT_SE player. Records
// that name the same stored bytes share one load and one decoded sound, each with its own player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "project/kt_mng.h"

class KT_SOUND : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_SOUND;

    // MNGID 2, VOLUME 100, SOUNDNAME empty.
    KT_SOUND();
    // Frees the bytes; asserts that the player was released (ReleasePlayer) first.
    ~KT_SOUND() override;

    // Frees loaded bytes, reference count 0, VOLUME 100, name empty; base keys; VOLUME (missing: 0),
    // SOUNDNAME (missing: empty).
    void Read(KT_NODE& node) override;
    // Base keys, VOLUME (traced), SOUNDNAME.
    void Write(KT_NODE& node) override;
    void CollectFiles(std::vector<std::string>& files) const override;
    // The first reference queues the load of SOUNDNAME; later ones only count.
    void Acquire() override;
    // Drops a reference; the last one frees the loaded bytes. The player stays.
    void Release() override;
    bool IsReady() override;
    // Makes the player from the loaded bytes once; nothing without bytes (a file missing from the package
    // stays silent).
    void Build() override;

    // Releases and deletes the player (shutdown, before the package is unmounted).
    void ReleasePlayer();

    int32_t VOLUME = 100;
    std::string SOUNDNAME;
    // The player built from the file; held until ReleasePlayer.
    std::unique_ptr<KT_SE> pHandle;
    int32_t LoadedSize = 0;
    KT_PACK_DATA LoadedBytes;
    int32_t RequestId = -1;
    // Volume fade, driven by the sound control.
    bool FadeActive = false;
    float FadeLevel = 0.0f;
    float FadeStep = 0.0f;
    int32_t RefCount = 0;
};
