/*
 * Formats a key from a printf format and one or two integers; text beyond 63 characters is cut.
 */
#include "data/indexed_key.h"

#include <cstdio>

std::string IndexedKey(const char* format, int32_t a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string IndexedKey(const char* format, int32_t a, int32_t b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
