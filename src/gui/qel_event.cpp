/*
 * Computes the CRC-32 that listeners use to recognise slots, and binds and fires event slots. The
 * lookup table is built at compile time. Bind keeps a weak life token of the listener, and Fire
 * uses it to skip a listener that has been deleted since.
 */
#include "gui/qel_event.h"

#include <array>

#include "gui/qel_component.h"

namespace qel {

namespace {

// Each table entry is its byte value after eight rounds of shift-right, xoring in the reflected
// polynomial whenever the dropped bit was 1.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t EventCrc(std::string_view text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : text) crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu];
    return ~crc;
}

void EVENT::Bind(COMPONENT* newListener, std::string_view eventName) {
    listener = newListener;
    name.assign(eventName);
    crc = EventCrc(name);
    watched_ = newListener;
    // The token is reset before the null check, so binding to null also drops the previous
    // listener's token.
    listenerLife_.reset();
    if (newListener) listenerLife_ = newListener->LifeToken();
}

void EVENT::Unbind() {
    listener = nullptr;
    watched_ = nullptr;
    listenerLife_.reset();
}

void EVENT::Fire(COMPONENT* sender) {
    COMPONENT* target = listener;
    if (!target) return;
    // The token is consulted only while listener is still the pointer Bind recorded; an expired
    // token then means the listener is gone, and the call is skipped.
    if (target == watched_ && listenerLife_.expired()) return;  // the listener was deleted
    target->OnEvent(*this, sender);
}

}  // namespace qel
