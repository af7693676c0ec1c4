#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/kt_array.h"

// The package manager. Every file of the game comes out of one package file:
//   header (16 bytes, little-endian): u32 unused | u32 entry count | u32 entry count again | u32 unused
//   directory: count KT_PACK_ENTRY records of 20 bytes
//   entry data: size bytes at the entry's offset, every byte stored inverted (bitwise NOT).
// Entry 0 holds the project tree in flat KT_NODE form. Files are found by the KeyHash of their name;
// the first match wins (packages in mount order, entries in directory order).
//
// Threads: the program thread mounts, queues loads, polls for completion and opens streams; the
// loader thread serves one queued request per pass (about every millisecond). One lock guards the
// mounted list, the pending list, request states and the id counter. Stream callbacks touch only
// their own handle and never take the lock, so a music decoder may use them on any thread.

struct KT_PACK_ENTRY {
    uint32_t NameHash = 0;  // KeyHash of the file name as the records name it
    uint32_t Size = 0;      // bytes of the entry
    uint32_t Size2 = 0;     // second size (not used when loading)
    uint32_t Offset = 0;    // from the start of the package file
    uint32_t Flags = 0;     // not used when loading
};
static_assert(sizeof(KT_PACK_ENTRY) == 20);

// Which stored bytes a loaded buffer holds: one mount of a package and an entry's byte range in it.
// Entries of one package that name the same range (a package may store identical files once under
// several names) have the same source; no other two sources hold the same bytes, and a mount never
// shares its number with another, so the source can key whatever is made from the bytes. Mount 0: not
// from a package (plain files, embedded bytes).
struct KT_PACK_SOURCE {
    uint64_t Mount = 0;
    uint32_t Offset = 0;
    uint32_t Size = 0;

    bool FromPackage() const { return Mount != 0; }
    auto operator<=>(const KT_PACK_SOURCE&) const = default;
};

// One mounted package. Mount has checked every entry to lie inside the file and any two entries to
// hold either the same bytes or none in common.
struct KT_PACK_ARCHIVE {
    std::string Path;       // as passed to Mount
    uint64_t Serial = 0;    // this mount's number, never 0 and never repeated in the process
    uint32_t PathHash = 0;  // KeyHash(Path)
    uint32_t Count = 0;     // entries in the directory
    uint32_t Header12 = 0;  // the header word at offset 12 (kept, not used)
    std::vector<KT_PACK_ENTRY> Entries;
};

// The bytes of one load request. Shared between the requester and the loader until the request is
// done, so dropping it early never leaves the loader writing into freed memory. Read it only after
// KT_PACK::IsDone(id) is true. Loads of the same stored bytes while a buffer of them lives get that
// same buffer, so requesters only read it.
struct KT_PACK_BUFFER {
    std::vector<uint8_t> Bytes;  // the entry's plain (un-inverted) bytes; empty until the loader serves
                                 // the request, then sized to the entry
    bool Failed = false;         // true when the package could not be opened or the read was short;
                                 // the bytes are then all zero (none when the package did not open)
    KT_PACK_SOURCE Source;       // the entry's bytes these are (mount 0 for a plain file)
};
using KT_PACK_DATA = std::shared_ptr<KT_PACK_BUFFER>;

// What a stream has asked of the system since it opened, for tests and benchmarks. Every read is
// positioned (pread), so a stream never moves its file's position: seeks are never system calls.
struct KT_PACK_STREAM_COUNTS {
    uint64_t Reads = 0;  // read calls on the file, failed ones included
    uint64_t Bytes = 0;  // bytes those reads brought
};

// A handle inside a package: a queued load request, or an open stream.
// The entry is held by value and the stream has its own file descriptor, so unmounting while a stream
// is open or a request is queued never leaves a dangling pointer.
//
// A stream keeps a window of its entry's bytes, already un-inverted: a decoder reads a few KiB at a
// time and often steps back a little, and each of those reads served from the window is one copy
// instead of a system call. A read outside the window fills it again with one positioned read from
// the read's start, a small one after a jump and twice the last while the reads go on forward; a read
// of the whole buffer's size or more goes straight into the caller's memory.
struct KT_PACK_FILE {
    int32_t Id = 0;               // requests only
    int Descriptor = -1;          // streams only: own descriptor on the package (or plain) file
    int64_t Position = 0;         // streams only: read position within the entry
    int32_t State = 0;            // requests only: 1 queued, 2 being read, 4 done
    KT_PACK_DATA Data;            // requests only: the requester's buffer
    KT_PACK_ENTRY Entry;          // the entry (for a plain file: offset 0, its size at open)
    std::string PackagePath;      // the package file (or the plain file)
    bool Inverted = true;         // package bytes are stored inverted; plain files are not
    std::vector<uint8_t> Window;  // streams only: sized once at open, the entry's size at most
    int64_t WindowStart = 0;      // entry position of Window[0]
    size_t WindowBytes = 0;       // bytes of Window that hold the entry's bytes from WindowStart
    KT_PACK_STREAM_COUNTS Counts;

    ~KT_PACK_FILE();
};

class KT_PACK {
public:
    // Request states.
    static constexpr int32_t kQueued = 1;
    static constexpr int32_t kReading = 2;
    static constexpr int32_t kDone = 4;

    // Stream seek origins (the values of SEEK_SET / SEEK_CUR / SEEK_END).
    static constexpr int kSeekSet = 0;
    static constexpr int kSeekCur = 1;
    static constexpr int kSeekEnd = 2;

    KT_PACK() = default;
    // Stops the loader, deletes pending requests (their buffers stay with the requesters, zeroed and
    // marked failed) and frees every package.
    ~KT_PACK();
    KT_PACK(const KT_PACK&) = delete;
    KT_PACK& operator=(const KT_PACK&) = delete;

    // The program's one package manager.
    static KT_PACK& Global();

    // Mounts a package. False (nothing mounted) when the file cannot be opened, the same path (by
    // hash) is mounted already, the header is short, the two entry counts differ, the directory does
    // not fit the file, an entry's offset + size lies past the end of the file, or two entries share
    // some bytes without naming the same range. Entries naming the same range (one file stored once
    // under several names) are loaded as one (see Load), so loading every entry never takes more
    // memory than the file holds. A package with 0 entries mounts with an empty directory. error
    // (when given) says why.
    bool Mount(const std::string& path, std::string* error = nullptr);
    // Unmounts the first package whose path hash equals KeyHash(path); none, no change.
    void Unmount(const std::string& path);
    int32_t MountedCount() const;
    bool IsMounted() const { return MountedCount() > 0; }

    // With packages mounted: the size of the first matching entry, else 0. With none mounted: the
    // size of the plain file of that name (see PlainPathFor), or -1 when it cannot be opened.
    int32_t GetSize(std::string_view name) const;

    // Queues the load of a file and returns the request id (>= 1). buffer receives a new buffer, which
    // the loader sizes and fills when it serves the request; read it once IsDone(id). While a buffer of
    // the same stored bytes (KT_PACK_SOURCE) lives and has not failed, no new request is made: buffer
    // receives that one and the id of the request that fills it (done already, or still pending). With
    // packages mounted and no entry of that name: -1, buffer untouched. With no package mounted the plain
    // file is read at once: buffer gets its bytes (null when it cannot be opened or is empty) and -1 is
    // returned.
    int32_t Load(std::string_view name, KT_PACK_DATA* buffer);
    // Queues the load of entry `entry` of mounted package `package` (both 0-based, in mount and
    // directory order), e.g. (0, 0) for the project tree, sharing a live buffer as Load does. -1 when
    // either index is out of range (buffer untouched). Takes the lock itself.
    int32_t NewRequest(int32_t package, int32_t entry, KT_PACK_DATA* buffer);
    // True for -1, and for every id that is no longer pending.
    bool IsDone(int32_t id) const;
    int32_t PendingCount() const;

    // Starts the loader thread (clears a stop flag left by an earlier StopLoader). Nothing when one
    // runs. Throws std::system_error when the thread cannot be created.
    void StartLoader();
    // Stops and joins the loader thread; nothing when none runs. Cannot hang: the stop flag is set
    // under the lock and the thread is joined.
    void StopLoader();
    bool LoaderRunning() const { return Loader.joinable(); }
    // The loader thread's body: serve one request per pass, about 1 ms apart, until stopped.
    void LoaderThread();
    // Serves the first pending request on the calling thread (what one loader pass does). Returns
    // false when nothing was pending. Lets tests and tools load without a thread.
    bool ServeOne();
    // Waits until done() holds: while the loader thread runs, checking about every millisecond;
    // without one, serving the pending requests on the calling thread. False when done() can never
    // hold (no loader runs and nothing is left to serve) instead of waiting for ever.
    bool WaitUntil(const std::function<bool()>& done);

    // Opens a stream on the first matching entry (or, with no package mounted, on the plain file).
    // Null when there is none or the file cannot be opened. Close it with StreamClose.
    KT_PACK_FILE* OpenStream(std::string_view name) const;

    // Stream callbacks, shaped like fread/fseek/fclose/ftell and like libvorbisfile's ov_callbacks
    // (read, seek, close, tell). handle is a KT_PACK_FILE* from OpenStream. Reads never pass the
    // entry's end; seeks to positions outside 0..size are refused (-1) and leave the position.
    // A seek only moves the stream's position; no call reaches the system until the next read.
    static size_t StreamRead(void* destination, size_t size, size_t count, void* handle);
    static int StreamSeek(void* handle, int64_t offset, int origin);
    static int StreamClose(void* handle);
    static long StreamTell(void* handle);
    // The system reads a stream has made (zero for a null handle), for tests and benchmarks.
    static KT_PACK_STREAM_COUNTS StreamCounts(const void* handle);
    // The largest window a stream keeps of its entry, and the window it reads where a read lands outside
    // the window and does not go on from its end (each window that goes on doubles, up to the largest).
    static constexpr size_t kStreamWindowBytes = size_t(64) << 10;
    static constexpr size_t kStreamFirstFillBytes = size_t(8) << 10;

    // With no package mounted, names are read as plain files relative to the current directory.
    // Returns the path to open, or empty when the name would leave the current directory (absolute,
    // a ".." component) or is empty. Backslashes count as separators and become '/'.
    static std::string PlainPathFor(std::string_view name);

private:
    const KT_PACK_ENTRY* FindEntry(uint32_t hash, const KT_PACK_ARCHIVE** package) const;
    int32_t QueueRequest(const KT_PACK_ARCHIVE& package, const KT_PACK_ENTRY& entry, KT_PACK_DATA* buffer);
    void ServeLocked(KT_PACK_FILE& request);

    KT_ARRAY<KT_PACK_ARCHIVE*> Packages;  // owned, in mount order
    KT_ARRAY<KT_PACK_FILE*> Pending;      // owned, in queue order
    // The buffers handed out, by the bytes they hold, with the id of the request that fills each.
    struct SharedLoad {
        std::weak_ptr<KT_PACK_BUFFER> Data;
        int32_t Id = 0;
    };
    std::map<KT_PACK_SOURCE, SharedLoad> Shared;
    size_t SharedSwept = 0;  // Shared's size after its last sweep of dead buffers
    std::thread Loader;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Stopped{false};
    mutable std::mutex Lock;
    int32_t Counter = 0;
};
