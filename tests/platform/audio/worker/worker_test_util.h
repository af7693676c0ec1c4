// What the decode worker's tests share: a short tone every worker decodes, and stand-in worker programs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/wave_test_util.h"
#include "platform/audio/worker/decode_worker.h"
#include "support/temp_dir.h"

namespace workertest {

using wavetest::Bytes;

inline constexpr int64_t kMinute = int64_t(60) * 1'000'000;

// A 0.1 s tone that every worker decodes to 4,410 frames.
inline Bytes ShortTone() {
    std::vector<int16_t> s(4410 * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i % 100 * 200 - 10000);
    return wavetest::MakeWav({}, wavetest::Pcm16(s));
}

// An executable shell script in `dir` standing in for the worker program.
inline std::string WorkerScript(const testsupport::TempDir& dir, const std::string& name,
                                const std::string& body) {
    const std::string path = dir.File(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
}

// A stand-in that runs `firstTime` (shell commands) the first time it is started, and is the real worker
// every time after.
inline std::string WorkerScriptOnceThenReal(const testsupport::TempDir& dir, const std::string& name,
                                            const std::string& firstTime) {
    const std::string marker = dir.File(name + ".started");
    return WorkerScript(dir, name,
                        "if [ ! -e " + marker + " ]; then : > " + marker + "; " + firstTime + "; fi; exec '" +
                            plat::DecodeWorker::FindProgram() + "' \"$@\"");
}

}  // namespace workertest
