/*
 * Replaces a file whole by writing a temporary file beside it, syncing and closing it, then
 * renaming it over the target. On any failure the temporary file is removed and the target is left
 * as it was.
 */
#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/file_descriptor.h"

namespace plat {

namespace {

// 0, or the errno of the write that failed.
int WriteWhole(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried. A short write loops on the bytes that
        // remain.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Zero bytes written for a nonzero request would loop forever, so it is reported as an I/O
        // error.
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

std::string ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0) return temp + ": " + SystemReason(errno);
    int error = WriteWhole(file.Get(), bytes);
    if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
    // The close is checked even after a good write, since it can report a delayed write error. The
    // first error found is the one reported.
    const int closeError = file.Close();
    if (error == 0) error = closeError;
    if (error == 0) {
        // rename swaps the name over in one step, so a reader of path sees either the old content
        // or the new.
        if (::rename(temp.c_str(), path.c_str()) == 0) return {};
        const int renameError = errno;
        ::unlink(temp.c_str());
        return path + ": " + SystemReason(renameError);
    }
    ::unlink(temp.c_str());  // the file made above (or a link to it), never a folder
    return temp + ": " + SystemReason(error);
}

}  // namespace plat
