// A whole package file: mounted, every entry loaded and streamed, entry 0 read as the project and taken
// through what the player does before the first frame, its images and sounds decoded from the package.
#include <cstdint>
#include <span>
#include <vector>

#include "data/kt_pack.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    static const std::string path = fuzzsupport::ScratchPath("package.dat");
    fuzzsupport::WriteFile(path, std::span<const uint8_t>(data, size));
    KT_PACK pack;
    if (!pack.Mount(path)) return 0;
    for (int32_t i = 0; i < 64; ++i) {
        KT_PACK_DATA entry;
        if (pack.NewRequest(0, i, &entry) == -1) break;
    }
    while (pack.ServeOne()) {
    }
    if (KT_PACK_FILE* stream = pack.OpenStream("none")) KT_PACK::StreamClose(stream);
    auto project = KtLoadProjectFromPackage(pack);
    if (project) fuzzsupport::ExerciseProject(*project, pack);
    return 0;
}
