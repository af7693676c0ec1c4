#include "runtime/script/hn_script_interpreter.h"

bool HN_SCRIPT_INTERPRETER::Run(HN_OBJECT& object) {
    return object.Script.Run();
}

void HN_SCRIPT_INTERPRETER::StartTask(HN_OBJECT& object, int32_t task, bool keepPosition) {
    object.Script.StartTask(task, keepPosition);
}
