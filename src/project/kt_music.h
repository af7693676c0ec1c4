// The music record (kind 3): an Ogg Vorbis file in the package that the sound control streams with a KT_BGM
// when the music plays; the record itself loads nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/kt_mng.h"

class KT_BGM;

class KT_MUSIC : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_MUSIC;

    // MNGID 3, VOLUME 100, MUSICNAME empty.
    KT_MUSIC();
    // Asserts that no player is left (the sound control closes it); one that is left is still closed.
    ~KT_MUSIC() override;

    // Fade off, VOLUME 100, name empty; base keys; VOLUME (missing: 0), MUSICNAME (missing: empty).
    void Read(KT_NODE& node) override;
    // Base keys, VOLUME (traced), MUSICNAME.
    void Write(KT_NODE& node) override;
    void CollectFiles(std::vector<std::string>& files) const override;

    int32_t VOLUME = 100;
    std::string MUSICNAME;
    // The streaming player while this music plays: the sound control creates it here and closes and drops
    // it when other music starts or the music stops; shutdown releases what is left (KtReleaseSoundPlayers).
    // Null when it does not play.
    std::unique_ptr<KT_BGM> pHandle;
    // Volume fade, driven by the sound control; target 1.0 fading in, 0.0 fading out.
    bool FadeActive = false;
    float FadeLevel = 0.0f;
    float FadeStep = 0.0f;
    float FadeTarget = 0.0f;
};
