/*
 * Creates, copies, reads and writes the stored draw effects of a character template. Create turns
 * a class number into one of the four effect classes, and the constructor gives INDEX that same
 * number. Each class's Read and Write call the base first for INDEX and ENABLED, then handle
 * ENABLED again through the class's own flag, then its PARAMnn keys through the two helpers below.
 * CopyFrom checks the class in the base before any derived class casts the other effect to its own
 * type.
 */
#include "project/kt_object_eff.h"

#include <cstdio>

#include "data/kt_node.h"
#include "project/kt_write_trace.h"

namespace {

// Reads keys PARAM00 to PARAM(N-1) with two-digit zero-padded indices. A missing key gives 0, not
// the class's new values: an ASPECT whose keys are missing ends with 0 and 0, not 100 and 100.
template <size_t N>
void ReadParams(KT_NODE& node, std::array<int32_t, N>& params) {
    char key[16];
    for (size_t i = 0; i < N; ++i) {
        std::snprintf(key, sizeof key, "PARAM%02d", static_cast<int>(i));
        params[i] = node.ReadInt(key, 0);
    }
}

// Uses the same key names and order as ReadParams, so a written array reads back unchanged.
template <size_t N>
void WriteParams(KT_NODE& node, const std::array<int32_t, N>& params) {
    char key[16];
    for (size_t i = 0; i < N; ++i) {
        std::snprintf(key, sizeof key, "PARAM%02d", static_cast<int>(i));
        KtWriteInt(node, key, params[i]);
    }
}

}  // namespace

// Any index outside 0..3 gives null, for example a stored INDEX of 7. RASX and RASY build the same
// KT_OBJECT_RAS layout and differ only in their class number.
std::unique_ptr<KT_OBJECT_EFF> KT_OBJECT_EFF::Create(int32_t index) {
    switch (index) {
        case RASX:
            return std::make_unique<KT_OBJECT_RASX>();
        case RASY:
            return std::make_unique<KT_OBJECT_RASY>();
        case UVSCR:
            return std::make_unique<KT_OBJECT_UVSCR>();
        case ASPECT:
            return std::make_unique<KT_OBJECT_ASPECT>();
        default:
            return nullptr;
    }
}

bool KT_OBJECT_EFF::CopyFrom(const KT_OBJECT_EFF& other) {
    // This check runs before the derived classes' static_cast, so the cast is only reached when
    // both effects have the same class number. When it fails, nothing has been changed.
    if (other.classIndex_ != classIndex_) return false;
    INDEX = other.INDEX;
    ENABLED = other.ENABLED;
    return true;
}

void KT_OBJECT_EFF::Read(KT_NODE& node) {
    // The INDEX read here does not touch classIndex_, so ClassIndex keeps the value Create gave.
    INDEX = node.ReadInt("INDEX", 0);
    ENABLED = node.ReadBool("ENABLED", false);
}

void KT_OBJECT_EFF::Write(KT_NODE& node) const {
    KtWriteInt(node, "INDEX", INDEX);
    KtWriteBool(node, "ENABLED", ENABLED);
}

// RASX and RASY have different class numbers, so copying a RASY into a RASX is refused even though
// both are KT_OBJECT_RAS.
bool KT_OBJECT_RAS::CopyFrom(const KT_OBJECT_EFF& other) {
    if (!KT_OBJECT_EFF::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_OBJECT_RAS&>(other);
    Enabled = o.Enabled;
    DIR = o.DIR;
    MODE = o.MODE;
    PARAM = o.PARAM;
    return true;
}

void KT_OBJECT_RAS::Read(KT_NODE& node) {
    KT_OBJECT_EFF::Read(node);
    // This reads the same ENABLED key the base just read, so after Read the base flag and the
    // class flag hold the same stored value.
    Enabled = node.ReadBool("ENABLED", false);
    DIR = node.ReadInt("DIR", 0);
    MODE = node.ReadInt("MODE", 0);
    ReadParams(node, PARAM);
}

void KT_OBJECT_RAS::Write(KT_NODE& node) const {
    KT_OBJECT_EFF::Write(node);
    // The class flag is written over the base's ENABLED. After a write and read-back, the base
    // ENABLED therefore takes the value of Enabled.
    KtWriteBool(node, "ENABLED", Enabled);
    KtWriteInt(node, "DIR", DIR);
    KtWriteInt(node, "MODE", MODE);
    WriteParams(node, PARAM);
}

bool KT_OBJECT_UVSCR::CopyFrom(const KT_OBJECT_EFF& other) {
    if (!KT_OBJECT_EFF::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_OBJECT_UVSCR&>(other);
    Enabled = o.Enabled;
    PARAM = o.PARAM;
    return true;
}

void KT_OBJECT_UVSCR::Read(KT_NODE& node) {
    KT_OBJECT_EFF::Read(node);
    Enabled = node.ReadBool("ENABLED", false);
    ReadParams(node, PARAM);
}

void KT_OBJECT_UVSCR::Write(KT_NODE& node) const {
    KT_OBJECT_EFF::Write(node);
    KtWriteBool(node, "ENABLED", Enabled);
    WriteParams(node, PARAM);
}

bool KT_OBJECT_ASPECT::CopyFrom(const KT_OBJECT_EFF& other) {
    if (!KT_OBJECT_EFF::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_OBJECT_ASPECT&>(other);
    Enabled = o.Enabled;
    PARAM = o.PARAM;
    return true;
}

void KT_OBJECT_ASPECT::Read(KT_NODE& node) {
    KT_OBJECT_EFF::Read(node);
    Enabled = node.ReadBool("ENABLED", false);
    ReadParams(node, PARAM);
}

void KT_OBJECT_ASPECT::Write(KT_NODE& node) const {
    KT_OBJECT_EFF::Write(node);
    KtWriteBool(node, "ENABLED", Enabled);
    WriteParams(node, PARAM);
}
