/*
 * A font record that refers to a sprite. Its loading calls Acquire, Release, IsReady and Build
 * pass through to that sprite, each under a PASS_GUARD. When the guard does not report entered,
 * the call does nothing. PatternIndex maps a character code to a sprite pattern.
 */
#include "project/kt_font.h"

#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

KT_FONT::KT_FONT() : KT_MNG(KT_KIND_FONT, KT_KIND_FONT) {}

KT_FONT::~KT_FONT() {
    SPRITEGUID = KT_REF();
}

void KT_FONT::Read(KT_NODE& node) {
    // Any earlier reference is dropped before the base keys are read, so a reread starts from
    // none.
    SPRITEGUID = KT_REF();
    KT_MNG::Read(node);
    // Only the GUID is taken here; Link resolves it against the project later.
    SPRITEGUID = KT_REF(node.ReadInt("SPRITEGUID", 0));
    STARTPTN = node.ReadInt("STARTPTN", 1);
    ENDPTN = node.ReadInt("ENDPTN", 96);
}

void KT_FONT::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
    KtWriteInt(node, "STARTPTN", STARTPTN);
    KtWriteInt(node, "ENDPTN", ENDPTN);
}

void KT_FONT::Link() {
    // Without a project the reference stays unresolved, and every pass-through then does nothing.
    if (pProject != nullptr) SPRITEGUID.Link(*pProject);
}

void KT_FONT::Acquire() {
    PASS_GUARD guard(*this);
    if (guard.Entered() && SPRITEGUID.Raw() != nullptr) SPRITEGUID.Raw()->Acquire();
}

void KT_FONT::Release() {
    PASS_GUARD guard(*this);
    if (guard.Entered() && SPRITEGUID.Raw() != nullptr) SPRITEGUID.Raw()->Release();
}

bool KT_FONT::IsReady() {
    PASS_GUARD guard(*this);
    // A font that is not entered or has no sprite counts as ready, so it never holds up loading by
    // itself.
    if (!guard.Entered() || SPRITEGUID.Raw() == nullptr) return true;
    return SPRITEGUID.Raw()->IsReady();
}

void KT_FONT::Build() {
    PASS_GUARD guard(*this);
    if (guard.Entered() && SPRITEGUID.Raw() != nullptr) SPRITEGUID.Raw()->Build();
}

int32_t KT_FONT::PatternIndex(int32_t code, int32_t patternCount) const {
    // The sum is done in 64 bits so that extreme codes cannot overflow. Code 33 maps to STARTPTN:
    // with STARTPTN 1, 'A' (65) gives 33, which is -1 when patternCount is 32 or less.
    const int64_t index = int64_t(STARTPTN) + int64_t(code) - 33;
    if (index < 0 || index >= patternCount) return -1;
    return static_cast<int32_t>(index);
}
