/*
 * Owns a descriptor that is closed on destruction or on demand, and gives errno values in the
 * system's words.
 */
#include "platform/system/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plat {

std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Close() {
    // Emptied before closing, so the destructor never closes the number again.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace plat
