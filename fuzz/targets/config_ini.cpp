// CONFIG.INI: the INI reader and the device settings read from it.
#include <cstdint>
#include <string_view>

#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    const INI_READER ini(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)ini.GetString("CONFIG", "KEY0");
    (void)INI_READER::ParseLeadingInt(std::string_view(reinterpret_cast<const char*>(data), size));
    KT_DEVICE device;
    device.ReadConfig(ini);
    return 0;
}
