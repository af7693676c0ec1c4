/*
 * Forwards each script-host call to the character's own runner in HN_OBJECT::Script and holds no
 * state itself; HnMakeScriptInterpreter returns a new host.
 */
#include "runtime/script/hn_script_interpreter.h"

#include <memory>

bool HN_SCRIPT_INTERPRETER::Run(HN_OBJECT& object) {
    return object.Script.Run();
}

void HN_SCRIPT_INTERPRETER::StartTask(HN_OBJECT& object, int32_t task, bool keepPosition) {
    object.Script.StartTask(task, keepPosition);
}

std::unique_ptr<HN_SCRIPT_HOST> HnMakeScriptInterpreter() {
    return std::make_unique<HN_SCRIPT_INTERPRETER>();
}
