// The world's allowance for the trail history of homing joint chains. Every chain reserves its entries here
// for as long as it lives, so a template with long trails spawned across a large pool cannot ask for
// gigabytes. What a chain is granted depends only on which chains live in the world (spawn order, never on
// how much memory happens to be free), so every run of a game and its replays cut the same chains alike.
#pragma once

#include <cstdint>

class HN_JOINT_BUDGET {
public:
    // History entries (12 bytes each) all chains of one world may hold: 32 MiB, two and a half of the
    // longest chains (1 + 256 x 4096 entries); the trails of real games are a few thousand entries.
    static constexpr int64_t DEFAULT_LIMIT = (int64_t(32) << 20) / 12;

    explicit HN_JOINT_BUDGET(int64_t limit = DEFAULT_LIMIT) : limit_(limit < 0 ? 0 : limit) {}
    HN_JOINT_BUDGET(const HN_JOINT_BUDGET&) = delete;
    HN_JOINT_BUDGET& operator=(const HN_JOINT_BUDGET&) = delete;

    // Reserves up to `wanted` entries and returns how many were granted: all of them when they fit, else
    // what is left (0 when nothing is). The first cut logs one line; later ones stay quiet.
    int64_t Reserve(int64_t wanted);
    // Gives back entries a chain reserved (when it is freed, or could not allocate them after all).
    void Release(int64_t entries);

    int64_t Reserved() const { return reserved_; }
    int64_t Limit() const { return limit_; }

private:
    int64_t limit_;
    int64_t reserved_ = 0;
    bool logged_ = false;
};

// Entries reserved from a budget, given back when the holder goes; moves with its chain, never copies.
class HN_JOINT_RESERVATION {
public:
    HN_JOINT_RESERVATION() = default;
    // Takes over `entries` the caller has already reserved from `budget` (null: nothing to give back).
    HN_JOINT_RESERVATION(HN_JOINT_BUDGET* budget, int64_t entries) : budget_(budget), entries_(entries) {}
    ~HN_JOINT_RESERVATION() { Reset(); }
    HN_JOINT_RESERVATION(HN_JOINT_RESERVATION&& other)
    noexcept : budget_(other.budget_), entries_(other.entries_) {
        other.budget_ = nullptr;
        other.entries_ = 0;
    }
    HN_JOINT_RESERVATION& operator=(HN_JOINT_RESERVATION&& other) noexcept {
        if (this != &other) {
            Reset();
            budget_ = other.budget_;
            entries_ = other.entries_;
            other.budget_ = nullptr;
            other.entries_ = 0;
        }
        return *this;
    }
    HN_JOINT_RESERVATION(const HN_JOINT_RESERVATION&) = delete;
    HN_JOINT_RESERVATION& operator=(const HN_JOINT_RESERVATION&) = delete;

    // Gives the entries back now.
    void Reset() {
        if (budget_ != nullptr) budget_->Release(entries_);
        budget_ = nullptr;
        entries_ = 0;
    }
    int64_t Entries() const { return entries_; }

private:
    HN_JOINT_BUDGET* budget_ = nullptr;
    int64_t entries_ = 0;
};
