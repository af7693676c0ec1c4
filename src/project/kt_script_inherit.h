// Sheet inheritance at runtime start: every script but the built-in default script (GUID -1) and the
// project's DEFSCRIPT takes each sheet that has no gate from its INHERITANCE script (when that sheet has a
// gate there) or else from the built-in default script.
#pragma once

class KT_PROJECT;

// Runs after KT_PROJECT::Link. Finds the first record with GUID -1; when it is a script it becomes
// KT_PROJECT::SystemScript and the scripts are processed in project order (so a script inheriting from an
// earlier one receives what that one has itself inherited). Without a default script nothing happens and
// SystemScript stays null. Returns the number of sheets copied.
int KtInheritScriptSheets(KT_PROJECT& project);
