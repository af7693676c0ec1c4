#pragma once
// What the decode worker (tessaroon-decode) may do once it has started: read requests from its socket and
// send replies on it, use memory it cannot make executable, read clocks and end itself. It runs as no
// privileged user, holds no capability, dies with the player, may raise none of its limits (address
// space, processor time, descriptors, file size, core files), and every other system call fails: it opens,
// makes or changes no file or socket, starts no process or thread and reaches no other process. The bounds
// come from the kernel (resource limits and a seccomp allow-list), so no library the worker runs can lift
// them.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace plat {

/// Whether this build can cap a process's address space: AddressSanitizer and ThreadSanitizer reserve
/// terabytes of shadow memory up front, so a sanitizer build runs the worker without the memory cap.
bool CanCapAddressSpace();

/// Applies the bounds to the calling process, for good. `memoryBytes` caps the address space (0: no cap;
/// ignored where CanCapAddressSpace is false); `socketFd` is the one descriptor the process keeps using;
/// `parent` is the player's process id: the process is killed when the player ends, and fails here when
/// the player has ended already (0: no such tie, for tests). Returns an empty string, or what could not be
/// applied (the worker then refuses to start).
std::string EnterDecodeSandbox(uint64_t memoryBytes, int socketFd, pid_t parent);

}  // namespace plat
