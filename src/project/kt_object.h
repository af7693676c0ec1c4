// The character template record (kind 10): every enemy, bullet, player ship, option, item, obstacle and
// outside-of-game character is spawned from one. It names the sprites and scripts of the character and
// holds its kind, MAIN_FLAG bits, main values, item effects, text display, item attraction, joint chain,
// draw effects, physics settings with shapes, and video and 3D model settings. The runtime never changes
// a template.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_object_eff.h"
#include "project/kt_ref.h"

// One joint of a character's joint chain.
struct KT_OBJECT_JOINT {
    int32_t MINANGLE = 0, MAXANGLE = 0;  // degrees
    int32_t MAXDELTA = 0;                // hundredths of a degree per step
    int32_t MINDIS = 0, MAXDIS = 0;      // pixels
    int32_t PTNNO = 0;                   // pattern request (above 0 a pattern, below 0 an animation)
    int32_t TRACESPAN = 0;               // homing interval in steps
    KT_REF OBJECTGUID;                   // character spawned on the joint, or none
};

// The joint chain settings (child node BORN).
struct KT_OBJECT_BORN {
    std::vector<KT_OBJECT_JOINT> Joints;
    int32_t CONTROL = 0;   // 0 IK, 1 FK, 2 homing, 3 delay, 4 line
    int32_t DRAWTYPE = 0;  // 1 skinned, other solid
    int32_t TARGET = 0;    // relation number of the character the chain reaches for
    int32_t CHILDID = 0;   // child slot when TARGET is 2
};

// One physics shape.
struct KT_OBJECT_SHAPE {
    static constexpr int32_t MAX_POINTS = 8;
    int32_t TYPE = 0;                      // 0 box, 1 circle, 2 polygon
    int32_t X = 0, Y = 0;                  // centre relative to the character, pixels
    int32_t ANGLE = 0;                     // degrees
    int32_t NUM = 0;                       // polygon points, 0..8 after reading
    std::array<int32_t, MAX_POINTS> SX{};  // a box's width / a circle's radius in SX[0]
    std::array<int32_t, MAX_POINTS> SY{};  // a box's height in SY[0]
    bool operator==(const KT_OBJECT_SHAPE&) const = default;
};

class KT_OBJECT : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_OBJECT;
    static constexpr int32_t PARAM_COUNT = 11;
    static constexpr int32_t ITEM_COUNT = 16;
    static constexpr int32_t STR_COUNT = 3;
    // The version this writer stores; older data has the STRWORK sources 16 and 17 (now 64 and 65).
    static constexpr int32_t VERSION = 2;
    // EFFDIVX/EFFDIVY are kept within 0..MAX_EFFDIV: they size the draw effects' vertex grid.
    static constexpr int32_t MAX_EFFDIV = 128;

    // Every field 0, false or empty except KINDPRIO 3, EFFDIVX/Y 8, ASPILSPEED 6, B2_MASK 0xFFFF,
    // B2_CATE 1, B2_RIGID 2, B2_DENSITY 1, B2_FRICTION 0.5, B2_RESTITUTION 0.5, B2_GRAVITY 1.
    KT_OBJECT();
    ~KT_OBJECT() override;

    // Clears the lists, joints, effects and shapes, then the base keys and every own key with its absent
    // value (VER absent: 1, upgraded after reading). Normalised: ASPILSPEED 1..20, EFFDIVX/Y 0..MAX_EFFDIV,
    // shape NUM 0..8; effects whose INDEX names no class are skipped.
    void Read(KT_NODE& node) override;
    // The base keys, VER 2, then every own key (B2_SHAPE, B2_SIZE_X, B2_SIZE_Y are never written).
    void Write(KT_NODE& node) override;
    // Sprites, scripts, joint OBJECTGUIDs, FONTGUID, SHOPLAYOUT, MODEL3D (any record kind).
    void Link() override;
    // MOVFILE when not empty.
    void CollectFiles(std::vector<std::string>& files) const override;
    // Passed on, in order, to the font, every resolved sprite and the model.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    // Empties every list, deletes joints and effects, ATTRIB, FONTGUID, SHOPLAYOUT, MODEL3D 0.
    void Clear();

    std::array<int32_t, PARAM_COUNT> PARAM{};  // pattern, life, attack, defence, score, money, exp, Z offset,
                                               // spawn x/y correction, load factor
    std::array<bool, ITEM_COUNT> ITEM_ENABLED{};
    std::array<int32_t, ITEM_COUNT> ITEM_PARAM{};
    uint32_t ATTRIB = 0;   // MAIN_FLAG bits
    int32_t MAINKIND = 0;  // MAIN_KIND 0-12 (key KIND)
    int32_t EFFGAUGE = 0;
    int32_t WALLHIT = 0;  // 0 none, 1 damage, 2 impassable
    uint16_t KINDATK = 0, KINDDEF = 0, KINDPRIO = 3;
    std::vector<KT_REF> Sprites;  // SPRGUID list
    std::vector<KT_REF> Scripts;  // SCTGUID list; a spawn without its own script runs the first
    KT_OBJECT_BORN Born;
    bool STRENABLED = false, STRCENTER = false;
    KT_REF FONTGUID;
    std::string STRING;
    std::array<int32_t, STR_COUNT> STRWORK{};
    std::array<int32_t, STR_COUNT> STROPT{};
    int32_t EFFDIVX = 8, EFFDIVY = 8;
    std::vector<std::unique_ptr<KT_OBJECT_EFF>> Effects;
    int32_t ASPILRANGE0 = 0, ASPILRANGE1 = 0, ASPILSPAN = 0, ASPILSPEED = 6;
    int32_t ITEMGAUGE = 0;
    KT_REF SHOPLAYOUT;
    bool SHOPEXEC = false, ASPILIGNORE = false, ENABLEBLUR = false, ENABLE3D = false, ENABLEMOV = false,
         MOVPAUSE = false, MOVLOOP = false;
    KT_REF MODEL3D;
    std::string MOVFILE;
    bool B2_ENABLE = false, B2_PHYSICS = false, B2_BULLET = false, B2_FIXEDROT = false;
    int32_t B2_GROUP = 0, B2_MASK = 0xFFFF, B2_CATE = 1, B2_RIGID = 2;
    float B2_DENSITY = 1.0f, B2_FRICTION = 0.5f, B2_RESTITUTION = 0.5f, B2_GRAVITY = 1.0f;
    std::vector<KT_OBJECT_SHAPE> Shapes;

    // Visited mark of the stage and player collection walks; never stored.
    int32_t WalkDepth = 0;
};
