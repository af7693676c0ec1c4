// Helpers of the project-model tests: temporary packages mounted on a private package manager, and
// write-then-read round trips through the flat tree form.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "package_writer.h"
#include "support/temp_dir.h"

namespace projecttest {

using testsupport::TempDir;

// A package written to a temporary file and mounted on its own manager (no loader thread: ServeAll
// serves the queued loads on the test's thread).
class MountedPackage {
public:
    explicit MountedPackage(const PackageWriter& writer) {
        const std::string path = dir_.File("test.DAT");
        std::string error;
        if (!writer.Write(path, &error)) ADD_FAILURE() << error;
        if (!Pack.Mount(path, &error)) ADD_FAILURE() << error;
    }
    void ServeAll() {
        while (Pack.ServeOne()) {
        }
    }
    KT_PACK Pack;

private:
    TempDir dir_;
};

// Flattens `node` and parses it again into `out`, as a stored project would be read.
inline void Reparse(const KT_NODE& node, std::vector<uint8_t>& buffer, KT_NODE& out) {
    buffer = node.Flatten();
    ASSERT_GT(out.Parse(buffer.data(), buffer.size()), 0u);
}

// Writes `from` with its writer and reads the result into `to` with its reader, through the flat form.
template <typename T>
void RoundTrip(T& from, T& to) {
    KT_NODE written;
    written.Init();
    from.Write(written);
    std::vector<uint8_t> buffer;
    KT_NODE parsed;
    Reparse(written, buffer, parsed);
    to.Read(parsed);
    parsed.Free();
    written.Free();
}

}  // namespace projecttest
