// Event slots: a listener and an event name bound to one slot of a component. Firing a bound slot calls
// the listener's COMPONENT::OnEvent with the slot and the sending component; listeners recognise events
// by the CRC-32 of the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qel {

class COMPONENT;

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final complement) of
// the bytes of `text`: EventCrc("SystemButtonClick") == 0x7AB8C809.
uint32_t EventCrc(std::string_view text);

// Number of event slots every component has (controls add slots of their own beyond them).
inline constexpr int kEventSlots = 26;

// What fires slots 0-25 (a control may fire any slot of its own accord too).
enum EVENT_SLOT : int32_t {
    EV_CLICK = 0,
    EV_DOUBLE_CLICK = 1,
    EV_PAINT = 2,
    EV_USER_3 = 3,  // free; a scroll bar fires it when its value changes
    EV_USER_4 = 4,
    EV_USER_5 = 5,
    EV_LAYOUT = 6,
    EV_FOCUS_IN = 7,
    EV_FOCUS_OUT = 8,
    EV_MOUSE_ENTER = 9,
    EV_MOUSE_LEAVE = 10,
    EV_BUTTON_DOWN = 11,  // also every auto-repeat
    EV_BUTTON_UP = 12,
    EV_MOUSE_TICK = 13,
    EV_WHEEL_UP = 14,
    EV_WHEEL_DOWN = 15,
    EV_WHEEL_LEFT = 16,
    EV_WHEEL_RIGHT = 17,
    EV_DRAG_START = 18,
    EV_DRAG_END = 19,
    EV_DRAG_OVER = 20,
    EV_DROP = 21,
    EV_KEY_DOWN = 22,
    EV_KEY_UP = 23,
    EV_KEY_HELD = 24,
    EV_KEY_EXTRA = 25,
};

class EVENT {
public:
    // The component whose OnEvent is called; null = unbound.
    COMPONENT* listener = nullptr;
    std::string name;
    uint32_t crc = 0;

    // Binds the slot: listener, name and the CRC-32 of the name. A slot bound this way also notices when
    // its listener has been deleted and then fires nothing.
    void Bind(COMPONENT* newListener, std::string_view eventName);
    // Unbinds: the listener becomes null (name and crc stay as they were).
    void Unbind();

    // Calls listener->OnEvent(*this, sender) when a listener is set and still alive. The slot belongs to
    // the sender; a listener that deletes the sender must not touch the slot after that.
    void Fire(COMPONENT* sender);

private:
    // The listener Bind saw and its life token; a listener written directly into the field is called
    // without that check.
    const COMPONENT* watched_ = nullptr;
    std::weak_ptr<const void> listenerLife_;
};

}  // namespace qel
