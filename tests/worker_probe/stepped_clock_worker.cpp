// A decode worker whose budget clock the tests control: the real worker program in every respect (its
// sandbox, its decoder, its replies), but each effect's budget is read on a clock that moves on by one
// millisecond each time it is read. A decode on it meets its budget after a fixed number of looks at the
// clock, so a test of the cut sees the same cut however fast the machine decodes.
#include <atomic>
#include <cstdint>

#include "platform/audio/worker/decode_worker_server.h"
#include "platform/system/clock.h"

namespace {

class SteppedClock final : public plat::Clock {
public:
    int64_t Microseconds() const override { return now_.fetch_add(kStepMicros) + kStepMicros; }

private:
    static constexpr int64_t kStepMicros = 1000;
    mutable std::atomic<int64_t> now_{0};
};

}  // namespace

// As in the real worker: LeakSanitizer's check at exit reads /proc, which the sandbox closes.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    const SteppedClock clock;
    return plat::RunDecodeWorker(argc, argv, clock);
}
