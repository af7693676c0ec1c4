#pragma once
// An open file descriptor that closes itself, and the system's words for why a call on one failed: for the
// code that reads and writes the player's files through the system calls, whose failures are reported by
// their reason ("Permission denied", "No space left on device").

#include <string>

namespace plat {

/// The system's words for an errno value.
std::string SystemReason(int error);

class FileDescriptor {
public:
    /// Takes `fd` (may be negative: none).
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    /// Closes it now: 0, or the errno of a failed close (a write error that closing brings to light).
    int Close();

private:
    int fd_;
};

}  // namespace plat
