// tessaroon-decode: the player's sound-effect decoder, run as a process of its own (see
// platform/audio/worker/decode_worker.h). The player starts it as "tessaroon-decode serve <memory bytes>"
// with its socket on descriptor 3; it is not meant to be run by hand.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/worker/decode_worker_server.h"

// In a sanitizer build: LeakSanitizer's check at exit reads /proc, which the sandbox closes to the worker.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    // Before anything else: the player that started it, which it must not outlive.
    const pid_t player = getppid();
    char* end = nullptr;
    if (argc != 3 || std::strcmp(argv[1], "serve") != 0 ||
        (std::strtoull(argv[2], &end, 10), end == argv[2] || *end != '\0')) {
        std::fprintf(stderr, "tessaroon-decode decodes sound effects for the player, which starts it\n");
        return 2;
    }
    return plat::ServeDecodeRequests(3, std::strtoull(argv[2], nullptr, 10), player);
}
