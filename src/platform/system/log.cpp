#include "platform/system/log.h"

#include <cstdio>
#include <memory>
#include <mutex>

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
