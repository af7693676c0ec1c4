// Images inside a package (textures) and the splash file: PNG, JPEG, BMP, GIF and TGA, recognised from
// their bytes.
#include "platform/image/image.h"

#include <cstdint>

#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    std::string error;
    const plat::Image image = plat::Image::DecodeMemory(data, size, &error);
    if (image.IsEmpty() && error.empty()) __builtin_trap();  // every failure says why
    if (!image.IsEmpty() && image.PixelCount() != size_t(image.Width()) * size_t(image.Height()))
        __builtin_trap();
    return 0;
}
