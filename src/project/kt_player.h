// The player ship record (kind 4): the ship's character, movement speeds and direction patterns, the
// button functions, the weapons, up to eight options, three gauges, the power-up panel and the character
// whose item effects apply when the ship is lost. Its assets are the records its ship, shots, gauge
// characters and options can bring into play (CollectObjects), over which the asset life cycle passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_player_weapon.h"
#include "project/kt_ref.h"

struct KT_PLAYER_GAUGE {
    static constexpr int32_t EFFECT_COUNT = 6;
    static constexpr int32_t INCREMENT_COUNT = 11;

    bool ENABLED = false;
    bool SUPPRESSDEC = false;
    std::string TITLE;
    int32_t MAX = 0;
    std::array<bool, EFFECT_COUNT> EFFECT{};     // at MAX
    std::array<bool, EFFECT_COUNT> MINEFFECT{};  // at 0
    std::array<int32_t, INCREMENT_COUNT> INCREMENT{};
    KT_REF OBJGUID, MINOBJGUID;
    bool ENABLEDMAX = false, ENABLEDMIN = false;

    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
};

// One placement of an option: offset from the ship in pixels, angle in degrees, rotation speed in
// hundredths of a degree per step.
struct KT_PLAYER_PLACEMENT {
    int32_t X = 0, Y = 0, ANG = 0, SPD = 0;
    bool operator==(const KT_PLAYER_PLACEMENT&) const = default;
};

struct KT_PLAYER_OPTION {
    static constexpr int32_t STORED_PLACEMENTS = 4;
    static constexpr int32_t PLACEMENTS = 8;
    static constexpr int32_t MAX_MOVEDELAY = 255;

    bool COMMON = false, AUTOROLL = false, PRESSB = false, PARAMB = false, ADJUSTPOS = false,
         ADJUSTANG = false;
    int32_t TYPE = 0;       // 0 held, 1 switching, 2 tracking, 3 rotation, other: script only
    int32_t DIR = 0;        // 0 fixed, 1 movement, 2 reverse, 3 away from the ship, other: script only
    int32_t MOVEDELAY = 0;  // recorded ship positions of lag, 0..255
    int32_t TRACEDELAY = 0;
    int32_t SWITCHNUM = 4;  // placements the switching type cycles through
    KT_REF OBJECTGUID0;
    int32_t PARAM_A = 0, PARAM_B = 0;
    // 0..3 stored; 4..7 derived from 0..3 turned for a horizontal stage.
    std::array<KT_PLAYER_PLACEMENT, PLACEMENTS> Placement{};

    // The keys (SWITCHNUM 0 or less reads 4, MOVEDELAY kept within 0..255), then the derived placements.
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
    // Placement n + 4 = (-y, x, angle + 90, speed) of placement n (64-bit, saturated).
    void DerivePlacements();
};

struct KT_PLAYER_POW {
    static constexpr int32_t ITEM_COUNT = 16;
    std::string NAME;
    int32_t PTNNO = 0;
    KT_REF SEGUID;
    int32_t ITEMGAUGE = 0;
    std::array<bool, ITEM_COUNT> ITEM_ENABLED{};
    std::array<int32_t, ITEM_COUNT> ITEM_PARAM{};

    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
};

class KT_PLAYER : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_PLAYER;
    static constexpr int32_t SPEED_LEVELS = 8;
    static constexpr int32_t BUTTON_COUNT = 15;
    static constexpr int32_t DIR_SLOTS = 9;
    static constexpr int32_t GAUGE_COUNT = 3;
    static constexpr int32_t OPTION_COUNT = 8;
    static constexpr int32_t MAX_PADCODE = 18;

    // Every field 0, false or empty except COLOR0/COLOR1 opaque white, DISABLE90 true, SPDRATIO 100,
    // options with SWITCHNUM 4.
    KT_PLAYER();
    ~KT_PLAYER() override;

    // Clears, then the base keys and every own key with its missing value. Normalised: MAXSPEED 0..7,
    // MAXOPTION 0..8, option MOVEDELAY 0..255, BUTTON pad codes outside 0..18 read 0, weapons of a KIND
    // outside 0..4 are dropped (see KT_PLAYER_WEAPON for levels).
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    // OBJGUID, DEADITEMGUID, POWSPRITE, every bullet's OBJGUID and SNDGUID, the gauges' OBJGUID and
    // MINOBJGUID, the options' OBJECTGUID0, the panel entries' SEGUID.
    void Link() override;
    // Passed over Objects (every entry that names a record, as often as it is listed).
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    // Rebuilds Objects: the ship, the lost-ship character and the panel sprite (always appended), every
    // bullet's character, the gauges' characters and the options' characters, each walked.
    void CollectObjects();
    // The walk step from one reference (shared with the stage record).
    static void CollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out);

    std::vector<KT_PLAYER_WEAPON> Weapons;
    KT_REF OBJGUID;       // the ship
    KT_REF DEADITEMGUID;  // character whose item effects apply when the ship is lost
    int32_t POWERUPTYPE = 0;
    std::array<int32_t, SPEED_LEVELS> SPDMIN{}, SPDNOR{}, SPDMAX{};
    std::array<int32_t, BUTTON_COUNT> BUTTON{};  // pad code per button function
    std::array<int32_t, DIR_SLOTS> PATTERN{};
    std::array<int32_t, DIR_SLOTS> SPDRATIO{};
    int32_t MAXSPEED = 0, MAXPOWER = 0, SUPMAIN = 0, SUPALL = 0, BOMBMUTEK = 0, DEADMUTEK = 0;
    int32_t MAXOPTION = 0, INITOPTION = 0;
    int32_t BTNPRESS = 0, BTNSLOW = 0, BTNBURST = 0;
    bool SPEEDLOOP = false, POWDIS = false, DISABLE90 = true;
    std::array<KT_PLAYER_GAUGE, GAUGE_COUNT> Gauges;
    std::array<KT_PLAYER_OPTION, OPTION_COUNT> Options;
    uint32_t COLOR0 = 0xFFFFFFFFu, COLOR1 = 0xFFFFFFFFu;
    int32_t BASEPTNNO = 0;
    KT_REF POWSPRITE;
    std::vector<KT_PLAYER_POW> Pows;
    // Gathered by CollectObjects; not stored.
    std::vector<KT_REF> Objects;

private:
    void Clear();
};
