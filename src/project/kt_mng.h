// The record base: the fields every record of the project shares, the order of the virtual operations and
// the asset life cycle (Acquire, IsReady polled until true, Build; Release once per Acquire).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KT_NODE;
class KT_PROJECT;
class KT_PACK;
class KT_ASSET_FACTORY;

// Record kinds by MNGID.
enum KT_KIND : int32_t {
    KT_KIND_NONE = 0,
    KT_KIND_SPRITE = 1,
    KT_KIND_SOUND = 2,
    KT_KIND_MUSIC = 3,
    KT_KIND_PLAYER = 4,
    KT_KIND_SCROLL = 5,
    KT_KIND_STAGE = 6,
    KT_KIND_EFFECT = 7,
    KT_KIND_DANMAK = 8,
    KT_KIND_SCRIPT = 9,
    KT_KIND_OBJECT = 10,
    KT_KIND_GROUP = 11,
    KT_KIND_FONT = 12,
    KT_KIND_LAYOUT = 13,
    KT_KIND_PATH = 14,
    KT_KIND_MODEL = 15,
    KT_KIND_COUNT = 16,
};

class KT_MNG {
public:
    // A plain record of `kind` that reads, writes and keeps only the base fields (for kinds without a class
    // of their own). Base defaults: EDIT, DOCK, ENABLED, DISPLAY false; MNGID = kind; TITLE empty; GUID 0;
    // CATEGORY2 1; window rectangle 0. Its ClassKind is KT_KIND_NONE, so no checked reference hands it out
    // as a record of a particular class.
    explicit KT_MNG(int32_t kind);
    KT_MNG(const KT_MNG&) = delete;
    KT_MNG& operator=(const KT_MNG&) = delete;

    // Virtual operations, in slot order.
    virtual ~KT_MNG();
    // Reads the base keys. A derived reader resets its own fields, calls this, then reads its own keys.
    virtual void Read(KT_NODE& node);
    // Writes the base keys (traced). A derived writer calls this first, then writes its own keys.
    virtual void Write(KT_NODE& node);
    // Resolves the record's references through pProject; base: nothing.
    virtual void Link();
    // Appends a copy of the name of each file the record loads; base: nothing.
    virtual void CollectFiles(std::vector<std::string>& files) const;
    // Counts a reference; the first one queues the record's loads. Base: nothing.
    virtual void Acquire();
    // Drops a reference; the last one frees the loaded bytes. Base: nothing.
    virtual void Release();
    // True when every load of the record (and of every record it uses) has finished. Base: true.
    virtual bool IsReady();
    // Makes runtime objects of the loaded bytes, once. Base: nothing.
    virtual void Build();
    // The load of a record needed at once: Acquire, wait until IsReady through the record's package
    // (see KT_PACK::WaitUntil), then Build. False, with nothing built, when it can never become ready.
    bool LoadNow();

    // The kind of the record's class (what the record is): set by the class, never changed by reading
    // (MNGID is what the tree says). KT_KIND_NONE for a plain record.
    int32_t ClassKind() const { return classKind_; }

    // The owning project (set at creation; null for a record made on its own).
    KT_PROJECT* pProject = nullptr;
    bool EDIT = false;
    bool DOCK = false;
    int32_t MNGID = 0;
    std::string TITLE;
    int32_t GUID = 0;
    int32_t CATEGORY2 = 1;
    bool ENABLED = false;
    bool DISPLAY = false;
    int32_t WINDOWX = 0;
    int32_t WINDOWY = 0;
    int32_t WINDOWW = 0;
    int32_t WINDOWH = 0;

    // The package manager the record loads from: the project's (KT_PROJECT::Pack), or the program's one
    // package manager for a record without a project.
    KT_PACK& Pack() const;
    // Where Build makes images and sound players: the project's (KT_PROJECT::Assets), or the default.
    KT_ASSET_FACTORY& Assets() const;

protected:
    // For record classes: base defaults with MNGID = kind, and the class kind.
    KT_MNG(int32_t kind, int32_t classKind);

    // Guards a pass-through of the life-cycle operations to the records a record uses: while a record is
    // passing an operation on, a second entry (a record that uses itself, directly or through others) is
    // refused, so the pass cannot recurse forever.
    //     PASS_GUARD guard(*this);
    //     if (!guard.Entered()) return true;   // already on the way: nothing more to do here
    class PASS_GUARD {
    public:
        explicit PASS_GUARD(KT_MNG& record) : record_(record), entered_(!record.inPass_) {
            record.inPass_ = true;
        }
        ~PASS_GUARD() {
            if (entered_) record_.inPass_ = false;
        }
        PASS_GUARD(const PASS_GUARD&) = delete;
        PASS_GUARD& operator=(const PASS_GUARD&) = delete;
        bool Entered() const { return entered_; }

    private:
        KT_MNG& record_;
        bool entered_;
    };

private:
    int32_t classKind_;
    bool inPass_ = false;
};

// Every counted list read from a tree is capped at this many elements (a damaged count cannot exhaust
// memory); the cut is logged.
inline constexpr int32_t KT_MAX_LIST_COUNT = 65536;

// Clamps a stored list count to 0..KT_MAX_LIST_COUNT, logging when a count is cut.
int32_t KtCappedCount(int32_t stored, const char* what);
