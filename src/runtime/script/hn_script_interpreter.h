// The world's script host: runs a character's own runner (HN_OBJECT::Script) for one step and starts its
// tasks for the collisions. The world owns one and points HN_WORLD::ScriptHost at it; tests may point
// ScriptHost elsewhere.
#pragma once

#include "runtime/world/hn_world.h"

class HN_SCRIPT_INTERPRETER : public HN_SCRIPT_HOST {
public:
    // HN_SCRIPT::Run of the character's runner: true when the script ended the character's update.
    bool Run(HN_OBJECT& object) override;
    // HN_SCRIPT::StartTask of the character's runner (nothing without a script or for a bad number).
    void StartTask(HN_OBJECT& object, int32_t task, bool keepPosition) override;
};
