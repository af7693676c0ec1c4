// The decode worker: effects decode in a process of their own, bounded from outside the libraries. A worker
// that passes a limit, crashes, hangs or answers nonsense costs one silent effect with one line, and the next
// effect gets a fresh worker; the worker itself opens nothing.
#include "platform/audio/worker/decode_worker.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/wave.h"
#include "platform/audio/wave_test_util.h"
#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/audio/worker/decode_worker_sandbox.h"
#include "platform/audio/worker/worker_test_util.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace wavetest;
using namespace workertest;

// Minutes of 8-bit mono: little to read, a great deal to decode and to hold (4 bytes a frame decoded).
Bytes LongQuietWave(size_t minutes) {
    return MakeWav({.channels = 1, .bits = 8}, Bytes(minutes * 60 * 44100, 128 + 16));
}

void ExpectRefusedWithOneLine(const plat::Wave& w, const testsupport::LogCapture& log,
                              const std::string& why) {
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_EQ(w.Error(), why);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "audio: se/shot.wav: " + why + "; it plays nothing");
}

// A decode still going when the worker's budget runs out keeps what it has, cut with one line; the same
// file decodes whole in a worker with time to spare. The worker reads its budget on a clock that moves on
// by a millisecond each look, so the cut comes after the same work however fast the machine decodes.
TEST(DecodeWorker, TheProcessorBudgetCutsADecodeWithOneLine) {
    const Bytes file = LongQuietWave(1);
    const size_t whole = 60 * 44100;
    const testsupport::LogCapture log;
    plat::DecodeWorker hurried(TESS_STEPPED_CLOCK_WORKER_PATH,
                               {.cpuMicros = 50'000, .hardCpuMicros = kMinute, .stallMicros = kMinute});
    const plat::Wave cut = hurried.Decode(file.data(), file.size(), "se/long.wav");
    EXPECT_GT(cut.Frames(), 0u);
    EXPECT_LT(cut.Frames(), whole);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "audio: se/long.wav: decoding took too long, cut");
    EXPECT_GT(hurried.Pid(), 0) << "a cut is the decode's own end: the worker serves the next effect";

    constexpr int64_t kHour = 60 * kMinute;
    plat::DecodeWorker unhurried(TESS_STEPPED_CLOCK_WORKER_PATH,
                                 {.cpuMicros = kHour, .hardCpuMicros = kMinute, .stallMicros = kMinute});
    EXPECT_EQ(unhurried.Decode(file.data(), file.size(), "se/long.wav").Frames(), whole);
    EXPECT_EQ(log.lines.size(), 1u);
}

// Whatever ends the worker, the effect is refused with one line that says what happened, and the player
// goes on. Stand-in scripts play the worker that loops, crashes, hangs or answers nonsense.
TEST(DecodeWorker, AWorkerThatFailsIsEndedAndTheEffectRefusedWithOneLine) {
    const testsupport::TempDir dir;
    const Bytes file = ShortTone();
    const struct {
        const char* script;
        plat::DecodeLimits limits;
        std::string why;
    } cases[] = {
        {"while :; do :; done",
         {.cpuMicros = 50'000, .hardCpuMicros = 100'000, .stallMicros = kMinute},
         "the decoder used more than 0.05 s of processor time"},
        {"kill -SEGV $$", {}, "the decoder crashed (SIGSEGV)"},
        {"exec /bin/sleep 60", {.stallMicros = 200'000}, "the decoder stopped answering for 0.2 s"},
        {"echo 'not the reply of a decoder at all, but long enough' >&3; exec /bin/sleep 60",
         {},
         "the decoder sent a damaged reply"},
        {"exit 7", {}, "the decoder stopped (exit status 7)"},
        // Only the kernel's limit on a worker's whole life sends SIGXCPU (here lowered to a second).
        {"ulimit -S -t 1; while :; do :; done",
         {.hardCpuMicros = kMinute, .stallMicros = kMinute},
         "the decoder used up the 120 s of processor time a worker may have"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        plat::DecodeWorker worker(WorkerScript(dir, "worker" + std::to_string(n++), c.script), c.limits);
        const testsupport::LogCapture log;
        ExpectRefusedWithOneLine(worker.Decode(file.data(), file.size(), "se/shot.wav"), log, c.why);
        EXPECT_EQ(worker.Pid(), 0) << "ended and reaped";
    }
    // No program at all: refused the same way, never decoded in this process.
    const std::string missing = dir.File("no-such-decoder");
    for (const std::string& program : {missing, std::string()}) {
        plat::DecodeWorker none(program);
        const testsupport::LogCapture log;
        const plat::Wave w = none.Decode(file.data(), file.size(), "se/shot.wav");
        EXPECT_TRUE(w.IsEmpty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(program.empty() ? "TESS_DECODE_WORKER" : "No such file"),
                  std::string::npos)
            << log.lines[0];
    }
}

// After a crash the next effect starts a fresh worker and decodes normally; a worker that died between two
// effects is replaced without a line, as nothing was lost.
TEST(DecodeWorker, TheNextEffectGetsAFreshWorker) {
    const testsupport::TempDir dir;
    const Bytes file = ShortTone();
    // Crashes the first time it is started, then is the real worker.
    const std::string program = WorkerScriptOnceThenReal(dir, "crashes-once", "kill -SEGV $$");
    plat::DecodeWorker worker(program);
    {
        const testsupport::LogCapture log;
        ExpectRefusedWithOneLine(worker.Decode(file.data(), file.size(), "se/shot.wav"), log,
                                 "the decoder crashed (SIGSEGV)");
    }
    const testsupport::LogCapture log;
    EXPECT_EQ(worker.Decode(file.data(), file.size(), "se/shot.wav").Frames(), 4410u);
    const pid_t first = worker.Pid();
    ASSERT_GT(first, 0);
    EXPECT_EQ(worker.Decode(file.data(), file.size(), "se/shot.wav").Frames(), 4410u);
    EXPECT_EQ(worker.Pid(), first) << "one worker serves effect after effect";
    kill(first, SIGKILL);
    siginfo_t gone{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(first), &gone, WEXITED | WNOWAIT), 0);  // dead, not yet reaped
    EXPECT_EQ(worker.Decode(file.data(), file.size(), "se/shot.wav").Frames(), 4410u);
    EXPECT_NE(worker.Pid(), first);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A decode that needs more memory than the worker may have ends in one line, and the next effect decodes.
TEST(DecodeWorker, AnEffectPastTheMemoryLimitIsRefusedWithOneLine) {
    if (!plat::CanCapAddressSpace()) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space cap";
    const Bytes tone = ShortTone();
    // The cap: what an idle worker maps (its libraries) and 8 MiB, less than the long wave decodes to.
    plat::DecodeWorker probe(plat::DecodeWorker::FindProgram(), {.memoryBytes = 0});
    ASSERT_EQ(probe.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
    std::ifstream status("/proc/" + std::to_string(probe.Pid()) + "/status");
    uint64_t mappedKiB = 0;
    for (std::string key; status >> key;)
        if (key == "VmSize:") status >> mappedKiB;
    ASSERT_GT(mappedKiB, 0u);
    plat::DecodeWorker capped(plat::DecodeWorker::FindProgram(),
                              {.memoryBytes = (mappedKiB << 10) + (8u << 20)});
    const Bytes file = LongQuietWave(1);  // 10.6 MB decoded
    const testsupport::LogCapture log;
    const plat::Wave w = capped.Decode(file.data(), file.size(), "se/shot.wav");
    ExpectRefusedWithOneLine(w, log, "the decoder ran out of memory");
    EXPECT_EQ(capped.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
}

// Inside the sandbox no file, socket or program can be opened, while the socket it keeps still works.
TEST(DecodeWorker, TheSandboxOpensNoFileSocketOrProgram) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (!plat::EnterDecodeSandbox(0, ends[1], 0).empty()) _exit(100);
        failures += open("/dev/null", O_RDONLY) < 0 ? 0 : 1;
        failures += socket(AF_INET, SOCK_STREAM, 0) < 0 ? 0 : 2;
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        execv("/bin/true", argv);
        failures += errno == EPERM ? 0 : 4;
        failures += send(ends[1], "ok", 2, MSG_NOSIGNAL) == 2 ? 0 : 8;
        _exit(failures);
    }
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 open, 2 socket, 4 exec, 8 the kept socket, 100 no sandbox";
    char got[2] = {};
    EXPECT_EQ(read(ends[0], got, 2), 2);
    close(ends[0]);
}

// The bytes of a reply as a shell's printf writes them.
std::string PrintfBytes(const void* data, size_t size) {
    std::string text = "printf '";
    char octal[8];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(octal, sizeof octal, "\\%03o", static_cast<const unsigned char*>(data)[i]);
        text += octal;
    }
    return text + "' >&3";
}

std::string PrintfReply(uint32_t lineCount, uint64_t errorBytes, uint64_t sampleCount) {
    plat::DecodeReplyHeader reply;
    reply.format = static_cast<uint32_t>(plat::Wave::Format::Wav);
    reply.lineCount = lineCount;
    reply.errorBytes = errorBytes;
    reply.sampleCount = sampleCount;
    return PrintfBytes(&reply, sizeof reply);
}

// A reply longer than the effect's bytes can decode to is not believed, however well formed: nothing is
// allocated for it. One byte may give (1 + 4,096) x 256 frames, and no more.
TEST(DecodeWorker, AReplyLongerThanTheEffectCanHoldIsRefused) {
    const testsupport::TempDir dir;
    const unsigned char oneByte = 0;
    const uint64_t most = plat::Wave::MaxFramesFor(1);
    ASSERT_EQ(most, 4097u * 256);
    const struct {
        uint64_t frames;
        bool kept;
    } cases[] = {{most, true}, {most + 1, false}, {plat::Wave::kMaxFrames, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string script = PrintfReply(0, 0, c.frames * 2) + "; head -c " +
                                   std::to_string(c.frames * 4) + " /dev/zero >&3; exec /bin/sleep 60";
        plat::DecodeWorker worker(WorkerScript(dir, "claims" + std::to_string(n++), script));
        const testsupport::LogCapture log;
        const plat::Wave w = worker.Decode(&oneByte, 1, "se/shot.wav");
        if (c.kept) {
            EXPECT_EQ(w.Frames(), c.frames);
            EXPECT_TRUE(log.lines.empty());
        } else {
            ExpectRefusedWithOneLine(w, log, "the decoder sent a damaged reply");
        }
    }
}

// A worker that trickles its reply never stalls, but the whole exchange has a bound of its own: past it the
// worker is ended and the effect refused with one line.
TEST(DecodeWorker, AWorkerTricklingItsReplyIsEndedAtTheExchangeBound) {
    const testsupport::TempDir dir;
    const Bytes file = ShortTone();
    const std::string script =
        PrintfReply(0, 0, 2 * 4410) + "; while :; do /bin/sleep 0.1; printf x >&3 || exit 0; done";
    plat::DecodeWorker worker(WorkerScript(dir, "trickles", script),
                              {.stallMicros = kMinute, .exchangeMicros = 300'000});
    const testsupport::LogCapture log;
    ExpectRefusedWithOneLine(worker.Decode(file.data(), file.size(), "se/shot.wav"), log,
                             "the decoder took more than 0.3 s in all");
    EXPECT_EQ(worker.Pid(), 0);
}

// A worker that answers far slower than its processor time explains (a valid reply held back, as a trickle
// under the stall bound would be) keeps its effect but is ended after it with one line: the next effect gets
// a fresh worker instead of waiting as long again.
TEST(DecodeWorker, AWorkerFarSlowerThanItsWorkIsReplacedAfterTheEffect) {
    const testsupport::TempDir dir;
    const Bytes file = ShortTone();
    // The first time, a reply of silence after two seconds that the shell's few milliseconds of processor
    // time do not explain; every time after, the real worker.
    const std::string slowOnce =
        WorkerScriptOnceThenReal(dir, "slow-once",
                                 "/bin/sleep 2; " + PrintfReply(0, 0, 2 * 4410) + "; head -c " +
                                     std::to_string(4410 * 4) + " /dev/zero >&3; exec /bin/sleep 60");
    plat::DecodeWorker worker(slowOnce, {.idleMicros = 200'000});
    const testsupport::LogCapture log;
    EXPECT_EQ(worker.Decode(file.data(), file.size(), "se/shot.wav").Frames(), 4410u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("audio: se/shot.wav: the decoder took ")) << log.lines[0];
    EXPECT_TRUE(log.lines[0].ends_with(" of processor time; the next effect gets a fresh one"))
        << log.lines[0];
    EXPECT_EQ(worker.Pid(), 0);
    // The next effect is the fresh worker's: the tone itself, not the stand-in's silence.
    const plat::Wave next = worker.Decode(file.data(), file.size(), "se/shot.wav");
    ASSERT_EQ(next.Frames(), 4410u);
    EXPECT_TRUE(std::any_of(next.Samples().begin(), next.Samples().end(), [](int16_t s) { return s != 0; }));
}

// A worker's line is one line of the log, and its control characters reach neither the log nor the
// terminal as they are; the same holds for the reason it gives.
TEST(DecodeWorker, AWorkerLineIsOneLogLineWithItsControlCharactersEscaped) {
    const testsupport::TempDir dir;
    const Bytes file = ShortTone();
    const std::string line = "audio: se/shot.wav: one\nforged: line\033[2J\007";
    const std::string why = "no\rsound\302\233";
    const auto lineBytes = static_cast<uint32_t>(line.size());
    const std::string script = PrintfReply(1, why.size(), 0) + "; " + PrintfBytes(&lineBytes, 4) +
                               "; printf '" + line + "' >&3; printf '" + why + "' >&3; exec /bin/sleep 60";
    plat::DecodeWorker worker(WorkerScript(dir, "lines", script));
    const testsupport::LogCapture log;
    const plat::Wave w = worker.Decode(file.data(), file.size(), "se/shot.wav");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "audio: se/shot.wav: one\\x0aforged: line\\x1b[2J\\x07");
    EXPECT_EQ(w.Error(), "no\\x0dsound\\u009b");
}

}  // namespace
