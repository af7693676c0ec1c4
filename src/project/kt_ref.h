// A record reference: the GUID as stored and the record the link step found for it. Never owns the record.
#pragma once

#include <cstdint>

#include "project/kt_mng.h"

class KT_PROJECT;

// GUID values with a meaning of their own.
inline constexpr int32_t KT_GUID_NONE = 0;
inline constexpr int32_t KT_GUID_DEFEXPLOSION = -20;  // alias: the project's DEFEXPLOSION record
inline constexpr int32_t KT_GUID_DEFSEEXP = -21;      // alias: the project's DEFSEEXP record
inline constexpr int32_t KT_GUID_DEBUGTAMA = -22;     // alias: the project's DEBUGTAMA record
inline constexpr int32_t KT_GUID_SYSTEM_SCRIPT = -1;  // built-in default script
inline constexpr int32_t KT_GUID_SYSTEM_LAYOUT = -2;  // built-in default layout
inline constexpr int32_t KT_GUID_SYSTEM_STAGE = -3;   // built-in default stage
inline constexpr int32_t KT_GUID_SYSTEM_FONT = -4;    // built-in default font
inline constexpr int32_t KT_GUID_SYSTEM_FIFTH = -5;   // fifth built-in record loaded at start

struct KT_REF {
    int32_t GUID = 0;
    // Filled by a link step; none until then.
    KT_MNG* pRecord = nullptr;

    KT_REF() = default;
    explicit KT_REF(int32_t guid) : GUID(guid) {}

    // Looks the GUID up in `project` (KT_PROJECT::FindByGuid) and keeps the result.
    void Link(KT_PROJECT& project);

    // The record whatever its kind (unchecked; for code that only compares or passes it on).
    KT_MNG* Raw() const { return pRecord; }

    // The record when its class is of `kind`, else null. Every consumer that needs a kind uses this.
    KT_MNG* Get(int32_t kind) const {
        return (pRecord != nullptr && pRecord->ClassKind() == kind) ? pRecord : nullptr;
    }

    // The record as class T when it is one (T::KIND names the class kind), else null.
    template <typename T>
    T* As() const {
        return static_cast<T*>(Get(T::KIND));
    }
};
