#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plat {

namespace {

std::string ReasonOf(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// An open descriptor that closes itself; Close reports a write error that closing brings to light.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    // 0, or the errno of a failed close.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// 0, or the errno of the write that failed.
int WriteWhole(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

std::string ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0) return temp + ": " + ReasonOf(errno);
    int error = WriteWhole(file.Get(), bytes);
    if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
    const int closeError = file.Close();
    if (error == 0) error = closeError;
    if (error == 0) {
        if (::rename(temp.c_str(), path.c_str()) == 0) return {};
        const int renameError = errno;
        ::unlink(temp.c_str());
        return path + ": " + ReasonOf(renameError);
    }
    ::unlink(temp.c_str());  // the file made above (or a link to it), never a folder
    return temp + ": " + ReasonOf(error);
}

}  // namespace plat
