/*
 * Shared by both ends of the decode worker: an effect's label and refusal line, and loops that
 * move an exact byte count over a blocking descriptor, retrying on EINTR.
 */
#include "platform/audio/worker/decode_worker_protocol.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

std::string EffectLabel(std::string_view name) {
    return name.empty() ? std::string("sound data") : std::string(name);
}

std::string EffectRefusedLine(std::string_view label, std::string_view why) {
    return "audio: " + std::string(label) + ": " + std::string(why) + "; it plays nothing";
}

bool ReadFully(int fd, void* data, size_t size) {
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed mid-message, so a partial read fails rather than returning
        // short.
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendFully(int fd, const void* data, size_t size) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE failure rather than a SIGPIPE.
        const ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace plat
