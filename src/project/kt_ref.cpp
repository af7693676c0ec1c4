/*
 * Binds a reference to its record through the project's GUID lookup, which includes the alias
 * GUIDs.
 */
#include "project/kt_ref.h"

#include "project/kt_project.h"

void KT_REF::Link(KT_PROJECT& project) {
    pRecord = project.FindByGuid(GUID);
}
