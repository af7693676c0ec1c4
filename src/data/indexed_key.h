// Keys of indexed families in data trees ("ITEM%04d", "LAYER%02d_%02d"): the format is always a
// program literal with one or two %d, never text from a file.
#pragma once

#include <cstdint>
#include <string>

std::string IndexedKey(const char* format, int32_t a);
std::string IndexedKey(const char* format, int32_t a, int32_t b);
