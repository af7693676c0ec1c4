// The player's whole frame loop on the sample game, headless, as the program runs it (Main with the
// default seams: desktop, game window, game steps, field and front passes, presentation). Two modes:
//   unpaced (default): the frame pacing's clock never makes the loop wait, so the figures are the cost
//     of a frame: wall milliseconds per frame, and the process's CPU per frame (the GL rasterizer's
//     threads included) against the program thread's own.
//   --paced: the real 60 Hz pacing, as an idle title screen runs; the figure is the process's CPU use
//     in percent of one core.
// Options: --frames N (default 600), --paced, --minimized (the window is minimised from the start).
// Last line: "fps <value>" (unpaced) or "cpu <percent>" (paced).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/system/sleep.h"
#include "platform/window/system.h"
#include "sample_game.h"
#include "startup/frame_clock.h"
#include "startup/main.h"
#include "startup/startup_seams.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The platform's counter, moved on a whole frame at every read: the pacing always finds its frame over.
class UNPACED_CLOCK final : public FRAME_CLOCK {
public:
    int64_t Counter() override {
        skew_ += plat::PerformanceFrequency() / 50;
        return plat::PerformanceCounter() + skew_;
    }
    int64_t Frequency() override { return plat::PerformanceFrequency(); }
    void SleepMs(int32_t) override {}
    void Yield() override {}

private:
    int64_t skew_ = 0;
};

struct Marks {
    Clock::time_point wall;
    double cpu = 0, threadCpu = 0;
    void Take() {
        wall = Clock::now();
        cpu = ProcessCpuSeconds();
        threadCpu = ThreadCpuSeconds();
    }
};

}  // namespace

int main(int argc, char** argv) {
    int64_t frames = 600;
    bool paced = false, minimized = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max<int64_t>(1, std::strtoll(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else if (std::strcmp(argv[i], "--minimized") == 0)
            minimized = true;
    }

    const testsupport::TempDir temp;
    const std::filesystem::path& dir = temp.Path;
    std::string error;
    if (!WriteSampleGame(dir.string(), &error)) {
        std::printf("cannot write the sample game: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    UNPACED_CLOCK unpaced;
    SYSTEM_FRAME_CLOCK system;
    MAIN_OPTIONS options;
    options.headless = true;
    options.maxFrames = frames;
    options.splashMinimumSeconds = 0;
    options.clock = paced ? static_cast<FRAME_CLOCK*>(&system) : &unpaced;

    Marks start, end;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    seams.ShowError = [](const std::string& title, const std::string& text) {
        std::printf("%s: %s\n", title.c_str(), text.c_str());
    };
    seams.Trace = [&](std::string_view step) {
        if (step == "window") {
            if (minimized)
                if (plat::System* s = plat::System::Current()) s->SimulateMinimize(true);
            start.Take();
        } else if (step == "loop ended") {
            end.Take();
        }
    };
    const int status = Main(options, seams);
    std::filesystem::current_path(previous);
    if (status != kExitOk) return status;

    const double wall = std::chrono::duration<double>(end.wall - start.wall).count();
    const double cpu = end.cpu - start.cpu, threadCpu = end.threadCpu - start.threadCpu;
    const double n = static_cast<double>(frames);
    std::printf("frames %lld%s%s\n", static_cast<long long>(frames), paced ? " paced" : " unpaced",
                minimized ? " minimized" : "");
    std::printf("wall ms/frame %.3f\n", wall * 1000.0 / n);
    std::printf("process cpu ms/frame %.3f\n", cpu * 1000.0 / n);
    std::printf("program thread cpu ms/frame %.3f\n", threadCpu * 1000.0 / n);
    if (paced)
        std::printf("cpu %.1f\n", wall > 0 ? cpu * 100.0 / wall : 0.0);
    else
        std::printf("fps %.1f\n", wall > 0 ? n / wall : 0.0);
    return 0;
}
