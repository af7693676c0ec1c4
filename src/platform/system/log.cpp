/*
 * Sends each log line to stderr, to an append-mode log file and to an optional sink. All three sit
 * under one mutex in a function-local static. The setters take the same mutex, so none of them
 * runs while a line is being written. Also escapes control characters and malformed UTF-8 in text
 * before it is logged.
 */
#include "platform/system/log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct LogState {
    std::mutex mutex;
    LogSink sink;
    bool toStderr = true;
    std::unique_ptr<std::FILE, FileCloser> file;
};

LogState& State() {
    // Built on first use, so logging works wherever the first call comes from.
    static LogState state;
    return state;
}

}  // namespace

void LogLine(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file.get());
        std::fputc('\n', s.file.get());
        // Flushed after every line, so the file holds each line written before a crash.
        std::fflush(s.file.get());
    }
    // The sink runs while the mutex is held, so a sink that logs would try to lock it again.
    if (s.sink) s.sink(line);
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (lead byte at least 0x80), 0 when it
// is not one: overlong forms, surrogates and code points past U+10FFFF are not.
size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    // After E0 the second byte must be A0..BF, which excludes overlong three-byte forms. After ED
    // it stops at 9F, which excludes surrogates. After F0 it starts at 90, against overlong
    // four-byte forms. After F4 it stops at 8F, so nothing passes U+10FFFF. Leads C0, C1 and
    // F5..FF give length 0.
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    // A sequence cut off by the end of the text is rejected before any byte past the end is read.
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

void AppendEscape(std::string& out, const char* prefix, unsigned char value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    out += kHex[value >> 4];
    out += kHex[value & 15];
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                AppendEscape(out, "\\x", c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A byte outside a well-formed sequence is escaped too: a terminal not reading UTF-8 takes 0x9b as
        // the start of an escape sequence.
        const size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendEscape(out, "\\x", c);
            ++i;
        } else if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            AppendEscape(out, "\\u00", static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

LogSink SetLogSink(LogSink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The swap leaves the old sink in the parameter, which is handed back to the caller.
    std::swap(s.sink, sink);
    return sink;
}

void SetLogToStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves the log with no file rather than the
    // previous one.
    s.file.reset();
    if (path.empty()) return true;
    s.file.reset(std::fopen(path.c_str(), "ab"));
    return s.file != nullptr;
}

void DebugOutput(std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Unlike LogLine, this adds no line feed, and the log file does not receive the text.
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (s.sink) s.sink(text);
}

}  // namespace plat
