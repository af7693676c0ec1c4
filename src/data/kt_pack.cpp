/*
 * Mounts package files after checking their directory, then serves loads and streams out of them,
 * falling back to plain files under the current directory while no package is mounted. Load and
 * NewRequest go through QueueRequest, which either hands back a live buffer of the same stored
 * bytes or appends a request to Pending. ServeOne, run by the loader thread or inside WaitUntil,
 * reads the first pending request, un-inverts its bytes and drops finished requests. Lock guards
 * Packages, Pending, Shared and Counter. Streams from OpenStream carry their own descriptor and
 * window and are driven by the static Stream callbacks without the lock, through positioned reads.
 */
#include "data/kt_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "data/byte_order.h"
#include "data/file_ptr.h"
#include "data/key_hash.h"

namespace {

// The header is four u32 words; each directory record is five u32 words: name hash, size, second
// size, offset, flags.
constexpr uint64_t kHeaderBytes = 16;
constexpr uint64_t kEntryBytes = 20;

// Size of an open file in bytes, or -1.
int64_t FileSize(std::FILE* f) {
    // Leaves the position at the start; a failed seek back gives -1 even though the size was
    // found.
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(f);
    if (fseeko(f, 0, SEEK_SET) != 0) return -1;
    return static_cast<int64_t>(size);
}

bool ReadAt(std::FILE* f, uint64_t offset, void* into, size_t bytes) {
    if (bytes == 0) return true;
    // fseeko takes an off_t, so an offset beyond its range fails here instead of turning into a
    // negative position.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    // A short read counts as failure.
    return std::fread(into, 1, bytes, f) == bytes;
}

// A word at a time: a stream inverts every window it reads, and a byte at a time cost as much as the read.
void Invert(uint8_t* bytes, size_t n) {
    // Whole 8-byte groups go through memcpy, so unaligned buffers work; the tail loop takes the
    // last 0 to 7 bytes. For n = 20, 16 bytes are inverted as two words and 4 one at a time.
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word = ~word;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < n; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

// Returns false so callers can fail in one statement; error is left alone when null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

int OpenReadOnly(const std::string& path) {
    int descriptor = -1;
    // Retries an open interrupted by a signal; O_CLOEXEC keeps the descriptor out of child
    // processes.
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Reads `bytes` of the stream's entry from entry position `at` into `into`, un-inverted, and returns how
// many arrived: fewer only where the file has shrunk since it was mounted or cannot be read. Reads are
// positioned, so the descriptor's own position is never used and never needs to be kept in step.
size_t ReadEntry(KT_PACK_FILE& stream, int64_t at, uint8_t* into, size_t bytes) {
    // The entry's offset plus the position inside the entry gives the file offset; both are small
    // enough that the u64 sum cannot wrap.
    const uint64_t from = uint64_t(stream.Entry.Offset) + uint64_t(at);
    constexpr uint64_t kLastOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    size_t got = 0;
    // pread may bring fewer bytes than asked, so the loop goes on from where the last call ended,
    // and never asks past off_t's largest offset.
    while (got < bytes && from + got <= kLastOffset) {
        const ssize_t n = ::pread(stream.Descriptor, into + got, bytes - got, static_cast<off_t>(from + got));
        // Counted before the result is checked, so interrupted and failed calls are included.
        ++stream.Counts.Reads;
        if (n < 0 && errno == EINTR) continue;
        // 0 means end of file (the file shrank) and a negative result is an error other than
        // EINTR; both end the read with what arrived.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        stream.Counts.Bytes += static_cast<uint64_t>(n);
    }
    // Only the bytes that arrived are inverted; the rest of into is not touched.
    if (stream.Inverted) Invert(into, got);
    return got;
}

}  // namespace

KT_PACK_FILE::~KT_PACK_FILE() {
    if (Descriptor >= 0) ::close(Descriptor);
}

KT_PACK::~KT_PACK() {
    // Stopping the loader first means no ServeOne pass runs while the pending requests are deleted
    // below.
    StopLoader();
    std::lock_guard<std::mutex> hold(Lock);
    for (KT_PACK_FILE* request : Pending) {
        // Requesters keep their shared buffers; one not yet served is flagged failed, so its empty
        // bytes are not taken for the file.
        if (request->Data && request->State != kDone) request->Data->Failed = true;
        delete request;
    }
    Pending.Reset();
    for (KT_PACK_ARCHIVE* package : Packages) delete package;
    Packages.Reset();
}

KT_PACK& KT_PACK::Global() {
    // Built on the first call and destroyed at program exit.
    static KT_PACK pack;
    return pack;
}

// ---- mounting -------------------------------------------------------------------------------------------

bool KT_PACK::Mount(const std::string& path, std::string* error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail(error, "cannot open package " + path);
    const int64_t fileSize = FileSize(file.get());
    if (fileSize < 0) return Fail(error, "cannot size package " + path);

    uint8_t header[kHeaderBytes];
    // A file shorter than the header fails before any read is tried.
    if (static_cast<uint64_t>(fileSize) < kHeaderBytes || !ReadAt(file.get(), 0, header, sizeof(header))) {
        return Fail(error, "package header is short");
    }
    const uint32_t count = LoadU32LE(header + 4);
    if (count != LoadU32LE(header + 8)) return Fail(error, "package entry counts differ");
    // The product is taken in 64 bits, so any u32 count fits; e.g. count 3 needs 16 + 60 = 76
    // bytes.
    if (kHeaderBytes + kEntryBytes * count > static_cast<uint64_t>(fileSize)) {
        return Fail(error, "package directory runs past the end of the file");
    }

    // Held by unique_ptr until it is pushed, so every failure below frees it.
    auto package = std::make_unique<KT_PACK_ARCHIVE>();
    package->Path = path;
    package->PathHash = KeyHash(path);
    package->Count = count;
    package->Header12 = LoadU32LE(header + 12);
    package->Entries.resize(count);
    // With count 0 the directory is neither read nor checked, and Entries stays empty.
    if (count > 0) {
        std::vector<uint8_t> directory(static_cast<size_t>(kEntryBytes * count));
        if (!ReadAt(file.get(), kHeaderBytes, directory.data(), directory.size())) {
            return Fail(error, "package directory is short");
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* raw = directory.data() + kEntryBytes * i;
            KT_PACK_ENTRY& entry = package->Entries[i];
            entry.NameHash = LoadU32LE(raw);
            entry.Size = LoadU32LE(raw + 4);
            entry.Size2 = LoadU32LE(raw + 8);
            entry.Offset = LoadU32LE(raw + 12);
            entry.Flags = LoadU32LE(raw + 16);
            // Size must fit int32 because GetSize returns one; offset + size is summed in 64 bits,
            // so 0xFFFFFFF0 + 0x20 is seen to pass the end instead of wrapping.
            if (entry.Size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
                static_cast<uint64_t>(entry.Offset) + entry.Size > static_cast<uint64_t>(fileSize)) {
                return Fail(error, "package entry " + std::to_string(i) + " lies past the end of the file");
            }
        }
        // Each byte of the file belongs to at most one range of bytes, which any number of entries may
        // name: loads of one range share one buffer, so loading every entry never takes more memory than
        // the file's size. Ranges that only partly overlap could not share and are refused.
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // (offset, size)
        // Entries of size 0 hold no bytes and are left out of the check.
        ranges.reserve(count);
        for (const KT_PACK_ENTRY& entry : package->Entries)
            if (entry.Size > 0) ranges.emplace_back(entry.Offset, entry.Size);
        // Sorting by offset, then size, and dropping exact duplicates leaves one pair per shared
        // range; each range must then end at or before the next starts. (0,16),(16,8) passes;
        // (0,16),(8,16) fails, and so does (0,8),(0,16), since 0 + 8 > 0.
        std::sort(ranges.begin(), ranges.end());
        ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        for (size_t i = 1; i < ranges.size(); ++i) {
            if (uint64_t(ranges[i - 1].first) + ranges[i - 1].second > ranges[i].first)
                return Fail(error, "package entries overlap");
        }
    }

    // The lock is taken only here, so the file reads above never hold up the loader.
    std::lock_guard<std::mutex> hold(Lock);
    for (const KT_PACK_ARCHIVE* mounted : Packages) {
        if (mounted->PathHash == package->PathHash) return Fail(error, "package already mounted: " + path);
    }
    // Shared by every KT_PACK and pre-incremented, so the first serial is 1 and 0 stays free for
    // sources outside packages.
    static std::atomic<uint64_t> mounts{0};
    package->Serial = ++mounts;
    // Pushed before release, so a throwing Push still leaves the package owned and freed.
    Packages.Push(package.get());
    package.release();
    return true;
}

void KT_PACK::Unmount(const std::string& path) {
    // Matches by hash only, the same test Mount uses to refuse a repeat.
    const uint32_t hash = KeyHash(path);
    std::lock_guard<std::mutex> hold(Lock);
    for (int32_t i = 0; i < Packages.Count; ++i) {
        if (Packages[i]->PathHash == hash) {
            // Requests and streams hold their own copies of the entry and path, so deleting the
            // archive leaves them usable.
            delete Packages[i];
            Packages.RemoveAt(i);
            return;
        }
    }
}

int32_t KT_PACK::MountedCount() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Packages.Count;
}

// The caller holds Lock. Scans every entry of every package in mount order and returns the first
// hit.
const KT_PACK_ENTRY* KT_PACK::FindEntry(uint32_t hash, const KT_PACK_ARCHIVE** package) const {
    for (const KT_PACK_ARCHIVE* mounted : Packages) {
        for (const KT_PACK_ENTRY& entry : mounted->Entries) {
            if (entry.NameHash == hash) {
                if (package) *package = mounted;
                return &entry;
            }
        }
    }
    return nullptr;
}

// ---- plain files (no package mounted) ---------------------------------------------------------------------

std::string KT_PACK::PlainPathFor(std::string_view name) {
    // An embedded zero would cut the path short once it is passed as a C string.
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // Checked after the backslash conversion, so a leading backslash is refused too.
    if (path.front() == '/') return {};
    size_t start = 0;
    // Tests each '/'-separated component against ".." as a whole: "a/../b" is refused, "a/..b"
    // passes. start may equal the size so an empty last component is tested too.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    return path;
}

int32_t KT_PACK::GetSize(std::string_view name) const {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Packages.Count > 0) {
            const KT_PACK_ENTRY* entry = FindEntry(KeyHash(name), nullptr);
            // Mount has checked that the size fits int32.
            return entry ? static_cast<int32_t>(entry->Size) : 0;
        }
    }
    const std::string path = PlainPathFor(name);
    if (path.empty()) return -1;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return -1;
    const int64_t size = FileSize(file.get());
    // A file too large for int32 reads as -1.
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(size);
}

// ---- requests ---------------------------------------------------------------------------------------------

int32_t KT_PACK::QueueRequest(const KT_PACK_ARCHIVE& package, const KT_PACK_ENTRY& entry,
                              KT_PACK_DATA* buffer) {
    // The mount serial plus the byte range keys Shared, so entries naming the same range in one
    // mount meet here.
    const KT_PACK_SOURCE source{package.Serial, entry.Offset, entry.Size};
    // operator[] inserts an empty SharedLoad when there is none; lock() on it is then null and a
    // new request follows.
    SharedLoad& shared = Shared[source];
    // A failed buffer is not reused, so asking again makes a fresh read.
    if (KT_PACK_DATA live = shared.Data.lock(); live && !live->Failed) {
        *buffer = std::move(live);
        return shared.Id;
    }
    auto request = std::make_unique<KT_PACK_FILE>();
    if (++Counter <= 0) Counter = 1;  // ids stay positive even after wrapping
    request->Id = Counter;
    request->State = kQueued;
    request->Entry = entry;
    request->PackagePath = package.Path;
    request->Data = std::make_shared<KT_PACK_BUFFER>();  // filled when served, not while queued
    request->Data->Source = source;
    // Replaces whatever entry was there, dead or failed, with the new buffer.
    shared = SharedLoad{request->Data, request->Id};
    // Dead buffers leave the table once it has doubled since the last sweep, so it stays in proportion
    // to the buffers alive.
    if (Shared.size() >= 2 * SharedSwept + 64) {
        std::erase_if(Shared, [](const auto& item) { return item.second.Data.expired(); });
        SharedSwept = Shared.size();
    }
    // Pending takes ownership; the release after the push hands it over.
    Pending.Push(request.get());
    *buffer = request->Data;
    return request.release()->Id;
}

int32_t KT_PACK::Load(std::string_view name, KT_PACK_DATA* buffer) {
    if (!buffer) return -1;
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Packages.Count > 0) {
            const KT_PACK_ARCHIVE* package = nullptr;
            const KT_PACK_ENTRY* entry = FindEntry(KeyHash(name), &package);
            if (!entry) return -1;
            // QueueRequest runs under the lock taken above.
            return QueueRequest(*package, *entry, buffer);
        }
    }
    // No package: the plain file is read at once.
    buffer->reset();
    const std::string path = PlainPathFor(name);
    if (path.empty()) return -1;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return -1;
    const int64_t size = FileSize(file.get());
    // An empty file also reads as -1 with a null buffer.
    if (size <= 0 || size > std::numeric_limits<int32_t>::max()) return -1;
    auto data = std::make_shared<KT_PACK_BUFFER>();
    data->Bytes.resize(static_cast<size_t>(size));
    if (!ReadAt(file.get(), 0, data->Bytes.data(), data->Bytes.size())) {
        // A short read is still handed over, zeroed and flagged failed.
        std::fill(data->Bytes.begin(), data->Bytes.end(), 0);
        data->Failed = true;
    }
    *buffer = std::move(data);
    // -1 because nothing was queued; IsDone(-1) is true, so callers can wait the same way either
    // way.
    return -1;
}

int32_t KT_PACK::NewRequest(int32_t package, int32_t entry, KT_PACK_DATA* buffer) {
    if (!buffer) return -1;
    std::lock_guard<std::mutex> hold(Lock);
    // Both indices are checked under the lock against the current lists.
    if (package < 0 || package >= Packages.Count) return -1;
    const KT_PACK_ARCHIVE& archive = *Packages[package];
    if (entry < 0 || static_cast<size_t>(entry) >= archive.Entries.size()) return -1;
    return QueueRequest(archive, archive.Entries[static_cast<size_t>(entry)], buffer);
}

bool KT_PACK::IsDone(int32_t id) const {
    if (id == -1) return true;
    std::lock_guard<std::mutex> hold(Lock);
    // Any id missing from Pending is done, including the id of an earlier request that Load hands
    // out with a shared buffer.
    for (const KT_PACK_FILE* request : Pending) {
        if (request->Id == id) return false;
    }
    return true;
}

int32_t KT_PACK::PendingCount() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Pending.Count;
}

// Runs with Lock held, so the whole file read holds up every other locked call. The package is
// reopened by path, so an unmount since the request was queued does not matter.
void KT_PACK::ServeLocked(KT_PACK_FILE& request) {
    request.State = kReading;
    KT_PACK_BUFFER& data = *request.Data;
    bool ok = false;
    if (FilePtr file{std::fopen(request.PackagePath.c_str(), "rb")}) {
        // Sized before the read so a short read leaves zeroed bytes of the entry's size; when the
        // file does not open, Bytes stays empty.
        data.Bytes.resize(request.Entry.Size);
        ok = ReadAt(file.get(), request.Entry.Offset, data.Bytes.data(), data.Bytes.size());
    }
    if (ok) {
        Invert(data.Bytes.data(), data.Bytes.size());
    } else {
        std::fill(data.Bytes.begin(), data.Bytes.end(), 0);
        data.Failed = true;
    }
    request.State = kDone;
}

bool KT_PACK::ServeOne() {
    std::lock_guard<std::mutex> hold(Lock);
    if (Pending.Count == 0) return false;
    KT_PACK_FILE& first = *Pending[0];
    // Serves only the first request per call; a finished one is then swept out with any others.
    if (first.State == kQueued || first.State == kReading) ServeLocked(first);
    for (int32_t i = 0; i < Pending.Count;) {
        if (Pending[i]->State == kDone) {
            delete Pending[i];
            Pending.RemoveAt(i);
        } else {
            ++i;
        }
    }
    return true;
}

bool KT_PACK::WaitUntil(const std::function<bool()>& done) {
    // With a loader running, polls every millisecond; without one, serves requests here and, once
    // none are left, returns done()'s last answer.
    while (!done()) {
        if (LoaderRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (!ServeOne())
            return done();
    }
    return true;
}

// ---- loader thread ----------------------------------------------------------------------------------------

void KT_PACK::LoaderThread() {
    // Stop is checked before the first pass and after every sleep, so a stop asked during ServeOne
    // ends the loop after that pass.
    if (!Stop.load()) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Stop.load()) break;
            ServeOne();
        }
    }
    Stopped.store(true);
}

void KT_PACK::StartLoader() {
    // A second start while one runs does nothing.
    if (Loader.joinable()) return;
    Stop.store(false);
    Stopped.store(false);
    // The thread works on this object; the destructor's StopLoader joins it before anything is
    // freed.
    Loader = std::thread(&KT_PACK::LoaderThread, this);
}

void KT_PACK::StopLoader() {
    if (!Loader.joinable()) return;
    {
        // Taking the lock makes the stop wait for a ServeOne in progress to finish.
        std::lock_guard<std::mutex> hold(Lock);
        Stopped.store(false);  // cleared before the stop is asked, so the acknowledgement cannot be lost
        Stop.store(true);
    }
    Loader.join();
}

// ---- streams ----------------------------------------------------------------------------------------------

KT_PACK_FILE* KT_PACK::OpenStream(std::string_view name) const {
    // Every null return frees the stream, and its destructor closes any descriptor opened.
    auto stream = std::make_unique<KT_PACK_FILE>();
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Packages.Count > 0) {
            const KT_PACK_ARCHIVE* package = nullptr;
            const KT_PACK_ENTRY* entry = FindEntry(KeyHash(name), &package);
            if (!entry) return nullptr;
            stream->Entry = *entry;
            stream->PackagePath = package->Path;
            // Package bytes are stored inverted; reads add Entry.Offset to every position.
            stream->Inverted = true;
            found = true;
        }
    }
    if (!found) {
        stream->PackagePath = PlainPathFor(name);
        if (stream->PackagePath.empty()) return nullptr;
        stream->Inverted = false;
    }
    stream->Descriptor = OpenReadOnly(stream->PackagePath);
    if (stream->Descriptor < 0) return nullptr;
    if (!found) {
        // fstat on the open descriptor sizes the file actually opened; anything but a regular
        // file, or a size past u32, is refused.
        struct stat status {};
        if (::fstat(stream->Descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
            static_cast<uint64_t>(status.st_size) > std::numeric_limits<uint32_t>::max())
            return nullptr;
        stream->Entry.Size = static_cast<uint32_t>(status.st_size);
        stream->Entry.Size2 = stream->Entry.Size;
    }
    // At most 64 KiB and never more than the entry; an empty entry gets an empty window.
    stream->Window.resize(std::min<size_t>(kStreamWindowBytes, stream->Entry.Size));
    return stream.release();
}

size_t KT_PACK::StreamRead(void* destination, size_t size, size_t count, void* handle) {
    auto* stream = static_cast<KT_PACK_FILE*>(handle);
    if (!stream || stream->Descriptor < 0 || !destination || size == 0 || count == 0) return 0;
    // A position at or past the end leaves nothing to read.
    const uint64_t left = stream->Position < static_cast<int64_t>(stream->Entry.Size)
                              ? stream->Entry.Size - static_cast<uint64_t>(stream->Position)
                              : 0;
    // size * count is capped instead of wrapping when it overflows size_t.
    const uint64_t wanted = count > SIZE_MAX / size ? SIZE_MAX : static_cast<uint64_t>(size) * count;
    const size_t bytes = static_cast<size_t>(std::min(wanted, left));
    auto* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < bytes) {
        const int64_t at = stream->Position;
        if (at >= stream->WindowStart &&
            at - stream->WindowStart < static_cast<int64_t>(stream->WindowBytes)) {
            const size_t from = static_cast<size_t>(at - stream->WindowStart);
            const size_t n = std::min(bytes - done, stream->WindowBytes - from);
            std::memcpy(out + done, stream->Window.data() + from, n);
            done += n;
            stream->Position += static_cast<int64_t>(n);
            continue;
        }
        // A whole buffer's worth goes straight to the caller, then the loop ends, since ReadEntry
        // has already brought all it could.
        if (bytes - done >= stream->Window.size()) {
            // The whole buffer's worth or more: read straight into the caller's memory rather than copy it.
            const size_t got = ReadEntry(*stream, at, out + done, bytes - done);
            done += got;
            stream->Position += static_cast<int64_t>(got);
            break;
        }
        // The window starts where the read does: decoders read on forward from where they land. A read that
        // goes on from the window's end doubles it, up to the whole buffer, so reading through costs a
        // system read per buffer; any other starts small, as a decoder searching for a page (bisecting a
        // chained file, one page a step) reads a few KiB where it lands and then jumps again.
        const bool onward =
            stream->WindowBytes > 0 && at == stream->WindowStart + int64_t(stream->WindowBytes);
        const size_t step = onward ? 2 * stream->WindowBytes : kStreamFirstFillBytes;
        // The fill is also capped by the bytes left in the entry.
        const size_t fill = static_cast<size_t>(
            std::min<uint64_t>(std::min(step, stream->Window.size()), stream->Entry.Size - uint64_t(at)));
        stream->WindowStart = at;
        stream->WindowBytes = ReadEntry(*stream, at, stream->Window.data(), fill);
        // Nothing arrived: the file has shrunk or failed, so the read ends with what was copied.
        if (stream->WindowBytes == 0) break;
    }
    // Counts whole items as fread does; bytes of a partial last item still move the position.
    return done / size;
}

int KT_PACK::StreamSeek(void* handle, int64_t offset, int origin) {
    auto* stream = static_cast<KT_PACK_FILE*>(handle);
    if (!stream) return 0;
    int64_t base = 0;
    switch (origin) {
        case kSeekSet:
            base = 0;
            break;
        case kSeekCur:
            base = stream->Position;
            break;
        case kSeekEnd:
            base = static_cast<int64_t>(stream->Entry.Size);
            break;
        default:
            return -1;
    }
    int64_t position = 0;
    if (__builtin_add_overflow(base, offset, &position)) return -1;
    // The end itself, position == size, is a valid place to seek.
    if (position < 0 || position > static_cast<int64_t>(stream->Entry.Size)) return -1;
    stream->Position = position;
    // A stream whose descriptor is closed reports -1, though the position has moved.
    return stream->Descriptor >= 0 ? 0 : -1;
}

int KT_PACK::StreamClose(void* handle) {
    auto* stream = static_cast<KT_PACK_FILE*>(handle);
    if (!stream) return 0;
    int result = 0;
    if (stream->Descriptor >= 0) {
        // Returns close's result; the descriptor is cleared so the destructor does not close it
        // again.
        result = ::close(stream->Descriptor);
        stream->Descriptor = -1;
    }
    delete stream;
    return result;
}

long KT_PACK::StreamTell(void* handle) {
    const auto* stream = static_cast<const KT_PACK_FILE*>(handle);
    // A null handle reads as position 0.
    return stream ? static_cast<long>(stream->Position) : 0;
}

KT_PACK_STREAM_COUNTS KT_PACK::StreamCounts(const void* handle) {
    const auto* stream = static_cast<const KT_PACK_FILE*>(handle);
    return stream ? stream->Counts : KT_PACK_STREAM_COUNTS{};
}
