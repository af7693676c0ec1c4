/*
 * Routes FFmpeg's process-wide log callback to per-thread state that an AvLogScope sets. Forward
 * counts error messages, joins the pieces of one message until its line feed, and logs or holds
 * labelled lines up to the scope's budget. The constructor installs the callback once and arms the
 * thread's state; the destructor disarms it.
 */
#include "platform/audio/av_log_bridge.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

#include "platform/system/log.h"

namespace plat {

namespace {

thread_local int tBudget = 0;
thread_local int tErrors = 0;
thread_local const std::string* tLabel = nullptr;
thread_local std::vector<std::string>* tHeld = nullptr;  // where lines wait, in a held scope
thread_local std::string tPending;  // a message FFmpeg writes in pieces, until its line feed

void Forward(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_ERROR || tLabel == nullptr) return;
    // A new message starts when nothing is pending, so a message written in pieces counts once.
    // The count comes before the budget check.
    if (tPending.empty()) ++tErrors;
    if (tBudget <= 0) return;
    char text[512];
    int printPrefix = tPending.empty() ? 1 : 0;
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(avcl, level, fmt, copy, text, sizeof text, &printPrefix);
    va_end(copy);
    tPending += text;
    if (tPending.size() > 1024) tPending.resize(1024);
    if (tPending.empty() || tPending.back() != '\n') return;
    std::string line = std::move(tPending);
    tPending.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A line that held only line feeds spends no budget.
    if (line.empty()) return;
    --tBudget;
    line = "audio: " + *tLabel + ": decoder: " + line +
           (tBudget == 0 ? " (further decoder messages left out)" : "");
    if (tHeld != nullptr)
        tHeld->push_back(std::move(line));
    else
        LogLine(line);
}

}  // namespace

AvLogScope::AvLogScope(std::string label, int lines, Lines mode) : label_(std::move(label)) {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&Forward);
    });
    tBudget = lines;
    tErrors = 0;
    tLabel = &label_;
    tHeld = mode == Lines::Held ? &held_ : nullptr;
}

AvLogScope::~AvLogScope() {
    tLabel = nullptr;
    tHeld = nullptr;
    tBudget = 0;
    tErrors = 0;
    // A half-written message must not carry into the next scope on this thread.
    tPending.clear();
}

int AvLogScope::Errors() const {
    return tErrors;
}

void AvLogScope::Release() {
    // Cleared first, so lines that come after Release go straight to the log.
    tHeld = nullptr;
    for (const std::string& line : held_) LogLine(line);
    held_.clear();
}

}  // namespace plat
