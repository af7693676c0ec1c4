// The formation record (kind 11): characters that appear together, each with an offset from the
// formation's spawn point, a delay, the character to spawn and an optional script replacing its own,
// plus a bonus score for destroying the whole formation. Loads nothing itself; the asset life cycle is
// passed on to the member characters.
#pragma once

#include <cstdint>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_ref.h"

struct KT_GROUP_FORM {
    int32_t OFFSETX = 0, OFFSETY = 0;  // pixels from the formation's spawn point
    int32_t DELAY = 0;                 // game steps before the member is spawned
    KT_REF OBJECTGUID;                 // the character (KT_OBJECT) to spawn
    KT_REF SCRIPTGUID;                 // a KT_SCRIPT replacing the character's own; 0 keeps it

    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
};

class KT_GROUP : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_GROUP;

    // No members, SYNCBG false, SCORE 0.
    KT_GROUP();

    // Members replaced by FORMNUM children FORM:n (missing children read as all-zero members).
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    // OBJECTGUID then SCRIPTGUID of every member.
    void Link() override;
    // Passed on to each member's character record; the scripts load nothing.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    std::vector<KT_GROUP_FORM> Members;
    bool SYNCBG = false;  // waiting members move with the background
    int32_t SCORE = 0;    // bonus when the whole formation is destroyed
};
