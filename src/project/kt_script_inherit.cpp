/*
 * Runs sheet inheritance after linking: each script other than the default script and DEFSCRIPT
 * gets every gateless sheet copied from its parent when the parent's sheet has a gate, or else
 * from the default script.
 */
#include "project/kt_script_inherit.h"

#include "project/kt_project.h"
#include "project/kt_script.h"

int KtInheritScriptSheets(KT_PROJECT& project) {
    KT_MNG* first = nullptr;
    for (const auto& r : project.Records)
        if (r->GUID == KT_GUID_SYSTEM_SCRIPT) {
            first = r.get();
            break;
        }
    if (first == nullptr || first->ClassKind() != KT_KIND_SCRIPT) return 0;
    auto* system = static_cast<KT_SCRIPT*>(first);
    project.SystemScript = system;

    int copied = 0;
    for (const auto& r : project.Records) {
        if (r.get() == system || r->ClassKind() != KT_KIND_SCRIPT) continue;
        auto* script = static_cast<KT_SCRIPT*>(r.get());
        if (script->GUID == project.DEFSCRIPT.GUID) continue;
        const KT_SCRIPT* parent = script->INHERITANCE.As<KT_SCRIPT>();
        for (int32_t n = 0; n < KT_SCRIPT::SHEET_COUNT; ++n) {
            if (script->Gate[n].HasCell()) continue;
            const KT_SCRIPT* source = (parent != nullptr && parent->Gate[n].HasCell()) ? parent : system;
            if (source == script) continue;
            script->Sheet[n].CopyFrom(source->Sheet[n]);
            ++copied;
        }
        // Recomputes the gates from the copied sheets, so a later script inheriting from this one
        // sees them as gated.
        script->RebuildGates();
    }
    return copied;
}
