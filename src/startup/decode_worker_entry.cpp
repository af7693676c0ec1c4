// tessaroon-decode: the player's sound-effect decoder, run as a process of its own (see
// platform/audio/worker/decode_worker.h). The player starts it as "tessaroon-decode serve <memory bytes>"
// with its socket on descriptor 3; it is not meant to be run by hand.
#include "platform/audio/worker/decode_worker_server.h"
#include "platform/system/clock.h"

// In a sanitizer build: LeakSanitizer's check at exit reads /proc, which the sandbox closes to the worker.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    // Each effect's budget is the worker's own processor time, which a busy machine does not shorten.
    return plat::RunDecodeWorker(argc, argv, plat::ProcessCpuClock());
}
