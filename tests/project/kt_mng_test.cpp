/*
 * Tests the record base KT_MNG and the helpers records use. Covered are node round trips and
 * defaults, write tracing, typed lookup through KT_REF, the re-entry guard on Acquire, KT_RANGE
 * evaluation and storage, and KT_SMALLVEC growth. The random-draw checks run a second Mt19937
 * beside the one in use, so comparing their next outputs shows how many numbers a call consumed.
 */
#include "project/kt_mng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "data/mt19937.h"
#include "project/kt_project.h"
#include "project/kt_range.h"
#include "project/kt_ref.h"
#include "project/kt_smallvec.h"
#include "project/kt_sound.h"
#include "project/kt_sprite.h"
#include "project/kt_write_trace.h"
#include "project_test_util.h"

// Every base field set on the source must come back in the copy. The window fields are checked
// through their sum, 1+2+3+4=10.
TEST(KtMng, BaseFieldsRoundTripAndEmptyNodeReadsMissingValues) {
    KT_MNG source(KT_KIND_PATH);
    source.EDIT = source.DOCK = source.ENABLED = source.DISPLAY = true;
    source.TITLE = "Curve";
    source.GUID = -3;
    source.CATEGORY2 = 6;
    source.WINDOWX = 1, source.WINDOWY = 2, source.WINDOWW = 3, source.WINDOWH = 4;
    KT_MNG copy(KT_KIND_PATH);
    projecttest::RoundTrip(source, copy);
    EXPECT_EQ(copy.MNGID, KT_KIND_PATH);
    EXPECT_EQ(copy.TITLE, "Curve");
    EXPECT_EQ(copy.GUID, -3);
    EXPECT_EQ(copy.CATEGORY2, 6);
    EXPECT_TRUE(copy.EDIT && copy.DOCK && copy.ENABLED && copy.DISPLAY);
    EXPECT_EQ(copy.WINDOWX + copy.WINDOWY + copy.WINDOWW + copy.WINDOWH, 10);

    KT_MNG empty(KT_KIND_PATH);
    // Reading the empty node also resets MNGID, which the constructor had set, so ClassKind then
    // reports KT_KIND_NONE.
    empty.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(empty.MNGID, 0);
    EXPECT_EQ(empty.GUID, 0);
    EXPECT_EQ(empty.TITLE, "");
    EXPECT_EQ(empty.CATEGORY2, 1);  // 0 and missing both become 1
    EXPECT_EQ(empty.ClassKind(), KT_KIND_NONE);
}

TEST(KtMng, WriteTraceLinesGoToTheSinkUntilSwitchedOff) {
    std::vector<std::string> lines;
    // The sink receives one line per traced write while it is set. Passing nullptr switches
    // tracing off, so the second Write adds no lines.
    SetWriteTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    KT_MNG record(KT_KIND_EFFECT);
    record.GUID = 42;
    record.EDIT = true;
    KT_NODE node;
    node.Init();
    record.Write(node);
    SetWriteTraceSink(nullptr);
    record.Write(node);
    node.Free();
    ASSERT_EQ(lines.size(), 11u);  // 7 integers and 4 booleans; TITLE is a string
    // The key is right-aligned in 16 columns.
    EXPECT_EQ(lines[0], " WRITE INTEGER " + std::string(11, ' ') + "MNGID:7\n");
    // "GUID" has four characters, so 12 spaces pad it to 16 columns, while "MNGID" needs 11.
    EXPECT_EQ(lines[1], " WRITE INTEGER " + std::string(12, ' ') + "GUID:42\n");
    EXPECT_EQ(lines[10], " WRITE BOOL    " + std::string(12, ' ') + "EDIT:1\n");
}

TEST(KtRef, CheckedAccessorReturnsOnlyTheKindAsked) {
    KT_PROJECT project;
    KT_MNG* sound = project.NewRecord(KT_KIND_SOUND);
    // A plain record (what a kind without a class of its own reads into).
    project.Records.push_back(std::make_unique<KT_MNG>(KT_KIND_STAGE));
    KT_MNG* plain = project.Records.back().get();
    plain->GUID = 500;
    KT_REF toSound(sound->GUID), toPlain(plain->GUID), toNothing(999);
    // Link resolves each GUID against the project's records. 999 matches none, so that reference
    // stays null.
    toSound.Link(project);
    toPlain.Link(project);
    toNothing.Link(project);
    // As<T> hands out the record only when it is of class T, and gives null for any other class.
    EXPECT_EQ(toSound.As<KT_SOUND>(), sound);
    EXPECT_EQ(toSound.As<KT_SPRITE>(), nullptr);
    EXPECT_EQ(toSound.Get(KT_KIND_SOUND), sound);
    EXPECT_EQ(toPlain.Raw(), plain);
    EXPECT_EQ(toPlain.Get(KT_KIND_STAGE), nullptr);  // a plain record is never handed out as a class
    EXPECT_EQ(toNothing.Raw(), nullptr);
    EXPECT_EQ(toNothing.As<KT_SOUND>(), nullptr);
}

namespace {
// A record that passes Acquire on to a record it uses, which may be itself.
class USER : public KT_MNG {
public:
    USER() : KT_MNG(KT_KIND_GROUP, KT_KIND_GROUP) {}
    void Acquire() override {
        // The guard marks this record as inside Acquire for its own lifetime. A re-entry while the
        // mark is held returns at once, which ends the a, b, a cycle.
        PASS_GUARD guard(*this);
        if (!guard.Entered()) return;
        ++acquired;
        if (uses) uses->Acquire();
    }
    KT_MNG* uses = nullptr;
    int acquired = 0;
};
}  // namespace

TEST(KtMng, PassThroughToItselfDoesNotRecurse) {
    USER a, b;
    a.uses = &b;
    b.uses = &a;  // a cycle
    // a counts once and calls b. b counts once and calls a, whose guard refuses, so each counter
    // ends at 1.
    a.Acquire();
    EXPECT_EQ(a.acquired, 1);
    EXPECT_EQ(b.acquired, 1);
    a.Acquire();  // the guard is released after each pass
    EXPECT_EQ(a.acquired, 2);
}

TEST(KtRange, EvaluatesEachMode) {
    Mt19937 generator;
    Mt19937 reference;
    struct CASE {
        int32_t mode, min, max;
        float t, expected;
    };
    // In these cases, mode 1 runs linearly from min to max with t, so 0.25 of 0..100 gives 25.
    // Mode 2 starts at the midpoint, falls to min at t 0.25 and rises to max at t 0.75. Modes 3
    // and -1 give 0.
    const CASE cases[] = {
        {1, 0, 100, 0.25f, 25.0f}, {1, 10, -10, 1.0f, -10.0f}, {2, 0, 100, 0.0f, 50.0f},
        {2, 0, 100, 0.25f, 0.0f},  {2, 0, 100, 0.75f, 100.0f}, {2, 0, 100, 0.5f, 50.0f},
        {3, 5, 9, 0.5f, 0.0f},     {-1, 5, 9, 0.5f, 0.0f},
    };
    for (const CASE& c : cases) {
        const KT_RANGE range{c.mode, c.min, c.max};
        EXPECT_NEAR(KT_RANGE::Evaluate(range, generator, c.t), c.expected, 1e-3f) << c.mode << " " << c.t;
    }
    // Modes other than 0 never draw.
    EXPECT_EQ(generator.Next(), reference.Next());
}

TEST(KtRange, UniformIntegerInEitherOrderAndFullRange) {
    Mt19937 generator, reference;
    // With equal bounds, Evaluate returns the bound and draws no number.
    EXPECT_EQ(KT_RANGE::Evaluate({0, 5, 5}, generator, 0.0f), 5.0f);
    EXPECT_EQ(generator.Next(), reference.Next());  // equal bounds draw nothing

    const uint32_t r = reference.Next();
    // The bounds may come in either order. {10, 2} gives 2 plus the draw modulo 9, the count of
    // integers from 2 to 10. The reference's first draw predicts the generator's.
    EXPECT_EQ(KT_RANGE::Evaluate({0, 10, 2}, generator, 0.0f), static_cast<float>(2 + r % 9));
    for (int i = 0; i < 200; ++i) {
        const float v = KT_RANGE::Evaluate({0, 10, 2}, generator, 0.0f);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 10.0f);
    }
    // The whole int32 range has a span of 2^32: no division by zero, the output lands in range.
    const float full = KT_RANGE::Evaluate({0, INT32_MIN, INT32_MAX}, generator, 0.0f);
    EXPECT_TRUE(std::isfinite(full));
    // Mode 2 at t 0.75 lands on max. The result is checked within 1000 because a float cannot hold
    // 2147483647 exactly.
    const float sweep = KT_RANGE::Evaluate({2, INT32_MIN, INT32_MAX}, generator, 0.75f);
    EXPECT_NEAR(sweep, 2147483647.0f, 1000.0f);
}

TEST(KtRange, ReadWriteRoundTripAndMissingKeys) {
    KT_NODE node;
    node.Init();
    KT_RANGE::Write({2, -7, 300}, node);
    KT_RANGE back{9, 9, 9};
    KT_RANGE::Read(back, node);
    EXPECT_EQ(back.MODE, 2);
    EXPECT_EQ(back.MIN, -7);
    EXPECT_EQ(back.MAX, 300);
    // Missing keys read as 0 for all three fields, replacing the earlier values.
    KT_RANGE::Read(back, KT_NODE::EmptyNode);
    EXPECT_EQ(back.MODE + back.MIN + back.MAX, 0);
    node.Free();
}

TEST(KtSmallVec, GrowsToExactCapacitiesAndCopies) {
    KT_SMALLVEC<int32_t> v;
    // Eight elements fit in inline storage before any heap buffer is needed.
    EXPECT_EQ(v.Capacity(), 8);
    EXPECT_TRUE(v.IsInline());
    for (int32_t i = 0; i < 9; ++i) v.Append(i);
    // The capacity doubles: the ninth element takes it to 16 and the seventeenth to 32. Reserve
    // sets the exact size asked for, 45, only when that is larger than the current capacity.
    EXPECT_EQ(v.Capacity(), 16);
    EXPECT_FALSE(v.IsInline());
    for (int32_t i = 9; i < 17; ++i) v.Append(i);
    EXPECT_EQ(v.Capacity(), 32);
    v.Reserve(20);  // below the capacity: nothing
    EXPECT_EQ(v.Capacity(), 32);
    v.Reserve(45);
    EXPECT_EQ(v.Capacity(), 45);
    for (int32_t i = 0; i < 17; ++i) ASSERT_EQ(v[i], i);

    KT_SMALLVEC<int32_t> copy;
    // CopyFrom copies the capacity of 45 as well as the 17 elements.
    copy.CopyFrom(v);
    EXPECT_EQ(copy.Count(), 17);
    EXPECT_EQ(copy.Capacity(), 45);
    EXPECT_EQ(copy[16], 16);
    KT_SMALLVEC<int32_t> moved(std::move(copy));
    EXPECT_EQ(moved.Count(), 17);
    // The moved-from vector is left empty and back on inline storage.
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_TRUE(copy.IsInline());
    v.Clear();
    EXPECT_EQ(v.Count(), 0);
    // Clear returns the vector to its inline capacity of 8.
    EXPECT_EQ(v.Capacity(), 8);
    EXPECT_TRUE(v.IsInline());
}
