#pragma once
// FFmpeg's own messages go to the framework log: errors only (its warnings are about guesses it makes,
// not faults), and only a few for each decode
// or encode, labelled with the file they concern; nothing reaches the terminal once per frame.

#include <string>
#include <vector>

namespace plat {

// While one of these lives on a thread, FFmpeg messages from that thread are logged as
// "audio: LABEL: decoder: ..." up to `lines` of them. Outside such a scope they are dropped.
class AvLogScope {
public:
    /// Held: the lines wait until Release (or are dropped with the scope), for a caller that decides only
    /// after decoding whether the data was sound at all.
    enum class Lines { Logged, Held };

    AvLogScope(std::string label, int lines, Lines mode = Lines::Logged);
    ~AvLogScope();
    AvLogScope(const AvLogScope&) = delete;
    AvLogScope& operator=(const AvLogScope&) = delete;

    /// FFmpeg's error messages in this scope so far, those past the line budget included.
    int Errors() const;
    /// Logs the lines held so far; later ones are logged as they come.
    void Release();

private:
    std::string label_;
    std::vector<std::string> held_;
};

}  // namespace plat
