// Key repeat of the lists (a list box, a combo box's list): a held Up or Down repeats first after this
// long, then once per interval.
#pragma once

#include <cstdint>

namespace qel {

inline constexpr int32_t kKeyRepeatFirstMs = 130;
inline constexpr int32_t kKeyRepeatNextMs = 40;

}  // namespace qel
