// Internal to the platform layer: the table of files built into the executable, generated at
// build time from the resources folder (cmake/EmbedResources.cmake). Use resources.h instead.
#pragma once

#include <cstddef>

namespace plat::detail {

struct EmbeddedFile {
    const char* name;  // relative to the resources folder, "/" separated; null ends the table
    const unsigned char* data;
    std::size_t size;
};

// kEmbeddedFileCount entries, then one entry with a null name.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace plat::detail
