// A project tree as entry 0 of a package: read in player mode, linked, given its inherited sheets, and every
// record taken through its asset life cycle (with an empty package, so no file is found).
#include <cstdint>
#include <span>

#include "data/kt_pack.h"
#include "package_writer.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    static KT_PACK* pack = [] {
        auto* p = new KT_PACK;  // lives as long as the process, like the player's
        PackageWriter empty;
        empty.AddText("none", "");
        const std::string path = fuzzsupport::ScratchPath("empty.dat");
        empty.Write(path);
        p->Mount(path);
        return p;
    }();
    auto project = KtReadProject(std::span<const uint8_t>(data, size));
    if (project) fuzzsupport::ExerciseProject(*project, *pack);
    return 0;
}
