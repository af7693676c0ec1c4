/*
 * Hands out trail history entries from a fixed world limit, grants only what is left when a
 * request does not fit, and takes entries back clamped to what is held.
 */
#include "runtime/object/hn_joint_budget.h"

#include <algorithm>
#include <string>

#include "platform/system/log.h"

int64_t HN_JOINT_BUDGET::Reserve(int64_t wanted) {
    if (wanted <= 0) return 0;
    // With limit 100 and 90 reserved, wanting 30 grants 10; a negative remainder cannot occur
    // because Release never lowers reserved_ below zero.
    const int64_t granted = std::min(wanted, limit_ - reserved_);
    reserved_ += granted;
    if (granted < wanted && !logged_) {
        logged_ = true;
        plat::LogLine("joints: trail history of " + std::to_string(wanted) + " entries cut to " +
                      std::to_string(granted) + "; all chains together may keep " + std::to_string(limit_));
    }
    return granted;
}

void HN_JOINT_BUDGET::Release(int64_t entries) {
    reserved_ -= std::clamp<int64_t>(entries, 0, reserved_);
}
