#pragma once
// The decode worker's side (the program tessaroon-decode): it bounds itself
// (platform/audio/worker/decode_worker_sandbox.h), then answers decode requests on its socket, one after the
// other, until the player closes it. The player's side is platform/audio/worker/decode_worker.h.

#include <sys/types.h>

#include <cstdint>

namespace plat {

class Clock;

/// Serves requests on the socket `fd` with the address space capped at `memoryBytes` (0: no cap), tied to
/// the player `parent` (its process id; the worker dies with it). Each decode's budget is read on
/// `budgetClock`: the process's processor time in the worker program. Returns the process's exit status: 0
/// when the player closed the socket, other values when the sandbox could not be entered, a request was
/// malformed, or memory ran out (the worker is then started afresh).
int ServeDecodeRequests(int fd, uint64_t memoryBytes, pid_t parent, const Clock& budgetClock);

/// The worker program's whole run: `argv` must be "serve <memory bytes>" (as the player starts it, with
/// its socket on descriptor 3); anything else prints what the program is for and returns 2.
int RunDecodeWorker(int argc, char** argv, const Clock& budgetClock);

}  // namespace plat
