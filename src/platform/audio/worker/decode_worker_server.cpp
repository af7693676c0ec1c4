/*
 * Runs the decode worker process. RunDecodeWorker notes the player's process id first, checks its
 * arguments and hands over to ServeDecodeRequests, which bounds the process and then loops over
 * requests. Each request is a header, a name and the input bytes; it is decoded under a
 * processor-time budget, and the reply goes back with the log lines that decode produced. An
 * allocation failure ends the worker after an OutOfMemory reply. Any other failure to read or send
 * also ends it, each with its own exit status.
 */
#include "platform/audio/worker/decode_worker_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/effect_decoder.h"
#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/audio/worker/decode_worker_sandbox.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"

namespace plat {

namespace {

// The lines one decode logs, sent back with its reply for the player's log.
class ReplyLines {
public:
    // The sandbox's filter refuses write outside sanitizer builds, so log lines are collected here
    // instead of going to stderr. At most kMaxDecodeReplyLines are kept, each cut to
    // kMaxDecodeLineBytes; later lines are dropped.
    ReplyLines() {
        SetLogToStderr(false);
        SetLogSink([this](std::string_view line) {
            if (lines_.size() < kMaxDecodeReplyLines)
                lines_.emplace_back(line.substr(0, kMaxDecodeLineBytes));
        });
    }
    // The sink captures this, so it must be removed before lines_ is destroyed.
    ~ReplyLines() { SetLogSink({}); }
    ReplyLines(const ReplyLines&) = delete;
    ReplyLines& operator=(const ReplyLines&) = delete;

    void Clear() { lines_.clear(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The reply's layout is the header, then each line as a 32-bit length followed by its bytes, then
// errorBytes of error text, then sampleCount 16-bit samples. The reader must take them in this
// order. Any short send returns false.
bool SendReply(int fd, const Wave& wave, const std::vector<std::string>& lines) {
    DecodeReplyHeader header;
    header.status = static_cast<uint32_t>(DecodeStatus::Decoded);
    header.format = static_cast<uint32_t>(wave.SourceFormat());
    header.lineCount = static_cast<uint32_t>(lines.size());
    const std::string_view error = std::string_view(wave.Error()).substr(0, kMaxDecodeLineBytes);
    header.errorBytes = error.size();
    // This is a count of samples, not bytes: 1000 samples are sent as 2000 bytes.
    header.sampleCount = wave.Samples().size();
    if (!SendFully(fd, &header, sizeof header)) return false;
    for (const std::string& line : lines) {
        const auto length = static_cast<uint32_t>(line.size());
        if (!SendFully(fd, &length, sizeof length) || !SendFully(fd, line.data(), line.size())) return false;
    }
    return SendFully(fd, error.data(), error.size()) &&
           SendFully(fd, wave.Samples().data(), wave.Samples().size() * sizeof(int16_t));
}

// Only the status is set. The caller ignores the result, since the worker exits either way.
bool SendOutOfMemory(int fd) {
    DecodeReplyHeader header;
    header.status = static_cast<uint32_t>(DecodeStatus::OutOfMemory);
    return SendFully(fd, &header, sizeof header);
}

}  // namespace

int ServeDecodeRequests(int fd, uint64_t memoryBytes, pid_t parent, const Clock& budgetClock) {
    // Nothing is read until every bound is in place. The reason text is dropped, and only the exit
    // status tells the player.
    if (!EnterDecodeSandbox(memoryBytes, fd, parent).empty()) return kDecodeWorkerNoSandbox;
    ReplyLines lines;
    for (;;) {
        DecodeRequestHeader request;
        // Any failure to read a whole header, including the end of the stream, ends the worker
        // with status 0.
        if (!ReadFully(fd, &request, sizeof request)) return 0;  // the player closed the socket
        // The header is checked before anything is allocated from it. After a bad header the sizes
        // cannot be trusted, so the next header's position is unknown and the worker ends.
        if (request.magic != DecodeRequestHeader::kMagic || request.nameBytes > kMaxDecodeNameBytes ||
            request.dataBytes > kMaxDecodeInputBytes || request.cpuMicros <= 0)
            return kDecodeWorkerBadRequest;
        // Each reply carries only the lines of its own decode.
        lines.Clear();
        try {
            // Both buffers are allocated inside the try, so a bad_alloc under the address-space
            // cap is caught.
            std::string name(request.nameBytes, '\0');
            std::vector<unsigned char> data(static_cast<size_t>(request.dataBytes));
            if (!ReadFully(fd, name.data(), name.size()) || !ReadFully(fd, data.data(), data.size()))
                return kDecodeWorkerGone;
            const Wave wave =
                DecodeEffectHere(data.data(), data.size(), name, budgetClock, request.cpuMicros);
            // Swapping with an empty vector gives the input's memory back before the reply is
            // sent, not at the end of the block. A plain clear would keep the capacity.
            std::vector<unsigned char>().swap(data);
            if (!SendReply(fd, wave, lines.Lines())) return kDecodeWorkerGone;
        } catch (const std::bad_alloc&) {
            // What a library holds after a failed allocation is not worth trusting: this worker ends and the
            // next effect gets a fresh one.
            SendOutOfMemory(fd);
            // The worker ends even if the OutOfMemory reply could not be sent.
            return kDecodeWorkerOutOfMemory;
        }
    }
}

int RunDecodeWorker(int argc, char** argv, const Clock& budgetClock) {
    // Before anything else: the player that started it, which it must not outlive.
    const pid_t player = getppid();
    char* end = nullptr;
    // The memory argument must be only decimal digits. For example, "serve 268435456" passes,
    // while "serve 256M" stops at 'M' and "serve" alone fails the count.
    if (argc != 3 || argv[1] != kDecodeWorkerServeArgument ||
        (std::strtoull(argv[2], &end, 10), end == argv[2] || *end != '\0')) {
        std::fprintf(stderr, "tessaroon-decode decodes sound effects for the player, which starts it\n");
        return 2;
    }
    // The argument was checked above, so it is parsed again without an end pointer. A value of 0
    // means no memory cap.
    return ServeDecodeRequests(kDecodeWorkerSocketFd, std::strtoull(argv[2], nullptr, 10), player,
                               budgetClock);
}

}  // namespace plat
