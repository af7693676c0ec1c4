#pragma once
// FFmpeg's own messages go to the framework log: errors only (its warnings are about guesses it makes,
// not faults), and only a few for each decode
// or encode, labelled with the file they concern; nothing reaches the terminal once per frame.

#include <string>

namespace plat {

// While one of these lives on a thread, FFmpeg messages from that thread are logged as
// "audio: LABEL: decoder: ..." up to `lines` of them. Outside such a scope they are dropped.
class AvLogScope {
public:
    AvLogScope(std::string label, int lines);
    ~AvLogScope();
    AvLogScope(const AvLogScope&) = delete;
    AvLogScope& operator=(const AvLogScope&) = delete;

private:
    std::string label_;
};

}  // namespace plat
