// The message record handed to COMPONENT::Proc, and the message types of the toolkit.
#pragma once

#include <cstdint>

namespace qel {

class COMPONENT;

// Message types (1-32). A message is built on the sender's stack for one call; only the type is read
// by Proc.
enum MESSAGE_TYPE : int32_t {
    MSG_PAINT = 1,
    MSG_LAYOUT = 4,
    MSG_FOCUS_IN = 5,
    MSG_FOCUS_OUT = 6,
    MSG_MOUSE_ENTER = 7,
    MSG_MOUSE_LEAVE = 8,
    MSG_MOUSE_TICK = 9,
    MSG_CLICK = 10,
    MSG_DOUBLE_CLICK = 11,
    MSG_LEFT_DOWN = 12,
    MSG_LEFT_UP = 13,
    MSG_RIGHT_DOWN = 14,
    MSG_RIGHT_UP = 15,
    MSG_MIDDLE_DOWN = 16,
    MSG_MIDDLE_UP = 17,
    MSG_WHEEL_DOWN = 18,  // wheel > 0
    MSG_WHEEL_UP = 19,    // wheel < 0
    MSG_WHEEL_LEFT = 20,
    MSG_WHEEL_RIGHT = 21,
    MSG_DRAG_START = 22,
    MSG_DRAG_OVER = 23,
    MSG_DROP = 24,
    MSG_DRAG_END = 25,
    MSG_KEY_DOWN = 26,
    MSG_KEY_UP = 27,
    MSG_KEY_EXTRA = 28,
    MSG_KEY_HELD = 29,
    MSG_POPUP_OPEN = 31,
    MSG_POPUP_CLOSE = 32,
};

struct MESSAGE {
    uint64_t Reserved0 = 0;
    COMPONENT* Target = nullptr;
    int32_t Type = 0;
    uint64_t Reserved[4] = {0, 0, 0, 0};
};

// Builds a message of `type` for `target` and hands it to target->Proc. Nothing when target is null.
void SendMessage(COMPONENT* target, int32_t type);

}  // namespace qel
