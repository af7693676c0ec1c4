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
        std::fflush(s.file.get());
    }
    if (s.sink) s.sink(line);
}

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            const auto next = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LogSink SetLogSink(LogSink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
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
    s.file.reset();
    if (path.empty()) return true;
    s.file.reset(std::fopen(path.c_str(), "ab"));
    return s.file != nullptr;
}

void DebugOutput(std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (s.sink) s.sink(text);
}

}  // namespace plat
