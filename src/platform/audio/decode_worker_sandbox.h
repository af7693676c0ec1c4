#pragma once
// What the decode worker (tessaroon-decode) may do once it has started: it keeps the file descriptors it has
// (its socket), may create no other, opens no file or socket, starts no program, writes no file and leaves
// no core file; its address space is capped. The bounds come from the kernel (resource limits and a seccomp
// filter), so no library the worker runs can lift them.

#include <cstdint>
#include <string>

namespace plat {

/// Whether this build can cap a process's address space: AddressSanitizer reserves terabytes of shadow
/// memory up front, so a sanitizer build runs the worker without the memory cap.
bool CanCapAddressSpace();

/// Applies the bounds to the calling process, for good. `memoryBytes` caps the address space (0: no cap;
/// ignored where CanCapAddressSpace is false); `highestFd` is the highest descriptor the process keeps
/// using (a sanitizer build may make two more, which its own checks need). Returns an empty string, or what
/// could not be applied (the worker then refuses to start).
std::string EnterDecodeSandbox(uint64_t memoryBytes, int highestFd);

/// Lets the next `micros` of processor time pass before the kernel ends the process (SIGXCPU), counted from
/// now, rounded up to whole seconds: the worker's own stop, should its parent not be there to end it.
void LimitProcessorTimeFromNow(int64_t micros);

}  // namespace plat
