// The programs of the build folder (the tools and the benchmarks) live in folders of their own, not beside
// the player: they find its sound decoder, tessaroon-decode, where the build put it, unless the environment
// variable TESS_DECODE_WORKER already names one (platform/audio/worker/decode_worker.h). Linked as an object
// file, so that it runs before main in each program that has it.
#include <stdlib.h>

namespace {

const int kDecodeWorkerNamed = setenv("TESS_DECODE_WORKER", TESS_DECODE_WORKER_PATH, 0);

}  // namespace
