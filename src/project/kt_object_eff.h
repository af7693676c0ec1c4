// The stored draw effects of a character template, on the template's divided mesh: raster waves along x
// and y, a texture-coordinate scroll and an aspect change. The class is chosen by the effect's INDEX.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class KT_NODE;

class KT_OBJECT_EFF {
public:
    static constexpr int32_t RASX = 0;
    static constexpr int32_t RASY = 1;
    static constexpr int32_t UVSCR = 2;
    static constexpr int32_t ASPECT = 3;
    static constexpr int32_t CLASS_COUNT = 4;

    // A new effect of the class INDEX names (its INDEX set, base ENABLED false, the class's new values);
    // null for any other INDEX.
    static std::unique_ptr<KT_OBJECT_EFF> Create(int32_t index);

    // Virtual operations, in slot order.
    virtual ~KT_OBJECT_EFF() = default;
    // Does nothing in every class.
    virtual void Touch() {}
    // Copies INDEX, the base ENABLED and the class's own fields (not DIVX/DIVY). Refused (false, nothing
    // changed) when the other effect is of another class.
    virtual bool CopyFrom(const KT_OBJECT_EFF& other);
    // INDEX and ENABLED (missing 0, false) into the base; the class reads ENABLED again into its own flag,
    // then its keys (missing 0).
    virtual void Read(KT_NODE& node);
    // INDEX, ENABLED from the base; the class then writes ENABLED from its own flag (replacing the entry),
    // then its keys.
    virtual void Write(KT_NODE& node) const;

    // The class number (what Create was given); INDEX as read never changes the class.
    int32_t ClassIndex() const { return classIndex_; }

    bool ENABLED = false;  // the runtime makes an effect for a spawned character only when set
    int32_t INDEX = 0;
    int32_t DIVX = 0, DIVY = 0;  // mesh divisions, copied from the owning template when read

protected:
    explicit KT_OBJECT_EFF(int32_t classIndex) : INDEX(classIndex), classIndex_(classIndex) {}

private:
    int32_t classIndex_;
};

// Raster wave (RASX along x, RASY along y): PARAM00 amplitude, PARAM01 cycle, PARAM02 angular velocity;
// DIR direction, MODE method.
class KT_OBJECT_RAS : public KT_OBJECT_EFF {
public:
    bool CopyFrom(const KT_OBJECT_EFF& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    bool Enabled = true;  // stored and written only
    int32_t DIR = 0;
    int32_t MODE = 0;
    std::array<int32_t, 3> PARAM{100, 100, 100};

protected:
    using KT_OBJECT_EFF::KT_OBJECT_EFF;
};

class KT_OBJECT_RASX : public KT_OBJECT_RAS {
public:
    KT_OBJECT_RASX() : KT_OBJECT_RAS(RASX) {}
};

class KT_OBJECT_RASY : public KT_OBJECT_RAS {
public:
    KT_OBJECT_RASY() : KT_OBJECT_RAS(RASY) {}
};

// Texture-coordinate scroll: PARAM00 U position, PARAM01 V position, PARAM02 U speed, PARAM03 V speed.
class KT_OBJECT_UVSCR : public KT_OBJECT_EFF {
public:
    KT_OBJECT_UVSCR() : KT_OBJECT_EFF(UVSCR) {}
    bool CopyFrom(const KT_OBJECT_EFF& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    bool Enabled = true;
    std::array<int32_t, 4> PARAM{0, 0, 0, 0};
};

// Aspect: PARAM00 horizontal, PARAM01 vertical scale in percent.
class KT_OBJECT_ASPECT : public KT_OBJECT_EFF {
public:
    KT_OBJECT_ASPECT() : KT_OBJECT_EFF(ASPECT) {}
    bool CopyFrom(const KT_OBJECT_EFF& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    bool Enabled = true;
    std::array<int32_t, 2> PARAM{100, 100};
};
