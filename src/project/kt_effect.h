// The effect record (kind 7): a placeholder kind. The tree may carry effect records with seeds; the
// player keeps only their base fields and no seeds.
#pragma once

#include <cstdint>

#include "project/kt_mng.h"

class KT_EFFECT : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_EFFECT;

    KT_EFFECT();

    // The base keys; SEEDNUM and the SEED children are not kept.
    void Read(KT_NODE& node) override;
    // The base keys and SEEDNUM 0 (the record holds no seeds).
    void Write(KT_NODE& node) override;

    // Always 0 in the player.
    int32_t SeedCount() const { return 0; }
};
