/*
 * Computes the edges against the previous hold, then stores this hold as the previous one.
 */
#include "held_buttons.h"

#include "device/kt_device.h"

void FeedHeldButtons(KT_DEVICE& device, uint32_t hold) {
    device.Hold = hold;
    device.Trigger = hold & ~device.PrevHold;
    device.Release = device.PrevHold & ~hold;
    device.Repeat = device.Trigger;
    device.PrevHold = hold;
}
