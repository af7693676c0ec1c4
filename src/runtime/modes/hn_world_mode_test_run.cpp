// The test-run mode, entered only from test-play parameters (which start-up clears, so a normal run never
// comes here): a character or a formation spawned again and again on the default stage, or a stage under
// test played from its test start frame over and over, each with one player, or a bullet pattern fired
// from a bare host on the default stage and restarted a little while after each run ends.
#include <algorithm>

#include "project/kt_danmak.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/stage/hn_barrage.h"
#include "runtime/stage/hn_timeline.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr int32_t kObjectTest = 0;
constexpr int32_t kGroupTest = 100;
constexpr int32_t kStageTest = 200;
constexpr int32_t kPatternTest = 300;
constexpr int32_t kPatternPause = 120;     // steps between a finished pattern and its restart
constexpr float kPatternOffsetX = 192.0f;  // the emitting point relative to the bare host
constexpr float kPatternOffsetY = 100.0f;
constexpr int32_t kOutsideField = 32;  // test-play appear positions 1 and 2 lie this far outside the field

KT_STAGE* DefaultStage(const KT_PROJECT& project) {
    if (KT_STAGE* s = project.DEFSTAGE.As<KT_STAGE>()) return s;
    for (const auto& r : project.Records)
        if (r && r->ClassKind() == KT_KIND_STAGE) return static_cast<KT_STAGE*>(r.get());
    return nullptr;
}
}  // namespace

bool HN_WORLD::BeginTestRun() {
    if (TestRecord == nullptr) return false;
    int32_t base = 0;
    switch (TestRecord->ClassKind()) {
        case KT_KIND_OBJECT:
            base = kObjectTest;
            break;
        case KT_KIND_GROUP:
            base = kGroupTest;
            break;
        case KT_KIND_STAGE:
            base = kStageTest;
            break;
        case KT_KIND_DANMAK:
            base = kPatternTest;
            break;
        default:
            return false;
    }
    TestStartFrame = std::max(Project->TestPlay.StartFrame, 0);
    Mode = MODE_TEST;
    SubState = base;
    return true;
}

// Sub-states 0-2 (a character) and 100-102 (a formation).
bool HN_WORLD::RunSpawnTest(int32_t base) {
    const bool formation = base == kGroupTest;
    switch (SubState - base) {
        case 0:
            TestRun = 1;
            TestSerial = {0, 0};
            AddPlayer(0);
            StartStage(DefaultStage(*Project), 1);
            ++SubState;
            return false;
        case 1: {
            KT_STAGE_PLACE& place = *TestSpawn;
            place = KT_STAGE_PLACE{};
            place.Absolute = true;
            place.MODE = formation ? 1 : 0;
            KT_REF ref(TestRecord->GUID);
            ref.pRecord = TestRecord;
            (formation ? place.GROUPGUID : place.OBJECTGUID) = ref;
            const int32_t w = FieldRect.w, h = FieldRect.h;
            switch (Project->TestPlay.SpawnPos) {
                case 1:
                    place.POSX = w / 2;
                    place.POSY = -kOutsideField;
                    break;
                case 2:
                    place.POSX = w + kOutsideField;
                    place.POSY = h / 2;
                    break;
                default:
                    place.POSX = w / 2;
                    place.POSY = h / 2;
                    break;
            }
            HnFirePlacement(*this, &place);
            ++SubState;
            return false;
        }
        case 2: {
            if (!(formation ? FormationQueue : SpawnQueue).Empty()) return true;
            const int32_t serial = TestSerial[formation ? 1 : 0];
            // Spawned again once the last one is gone (or when none could be spawned).
            if (serial == 0 || FindBySerial(serial) == nullptr) SubState = base + 1;
            return true;
        }
        default:
            return true;
    }
}

// Sub-states 300-302 (a bullet pattern).
bool HN_WORLD::RunPatternTest() {
    auto* pattern = static_cast<KT_DANMAK*>(TestRecord);
    switch (SubState) {
        case kPatternTest:
            TestRun = 1;
            TestSerial = {0, 0};
            TestBarrage = nullptr;
            AddPlayer(0);
            StartStage(DefaultStage(*Project), 0);
            // A pattern loads no files; the life cycle is kept for its shape.
            pattern->Acquire();
            if (pattern->IsReady()) pattern->Build();
            SubState = kPatternTest + 1;
            return true;
        case kPatternTest + 1: {
            // A bare host: no template, scale 1 and plain colours, at the field's origin.
            HN_OBJECT* host = AllocObject(0);
            if (host == nullptr) return true;  // pool full: tried again next step
            host->World = host->Local;
            TestBarrage = AddBarrage(pattern, Project->DEBUGTAMA.As<KT_OBJECT>(), host);
            if (TestBarrage != nullptr) {
                TestBarrage->OffsetX = kPatternOffsetX;
                TestBarrage->OffsetY = kPatternOffsetY;
            }
            TestTimer = kPatternPause;
            SubState = kPatternTest + 2;
            return true;
        }
        case kPatternTest + 2:
            // The emitter is gone only when its host was: a new host and emitter are made at once.
            if (TestBarrage == nullptr) {
                SubState = kPatternTest + 1;
                return false;
            }
            if (TestBarrage->Finished && --TestTimer <= 0) {
                TestTimer = kPatternPause;
                TestBarrage->Restart();
            }
            return true;
        default:
            return true;
    }
}

bool HN_WORLD::ModeTest() {
    if (TestRecord == nullptr) return true;
    if (SubState >= kPatternTest && SubState < kPatternTest + 3 && TestRecord->ClassKind() == KT_KIND_DANMAK)
        return RunPatternTest();
    if (SubState >= kObjectTest && SubState < kObjectTest + 3 && TestRecord->ClassKind() == KT_KIND_OBJECT)
        return RunSpawnTest(kObjectTest);
    if (SubState >= kGroupTest && SubState < kGroupTest + 3 && TestRecord->ClassKind() == KT_KIND_GROUP)
        return RunSpawnTest(kGroupTest);
    if (TestRecord->ClassKind() != KT_KIND_STAGE) return true;
    auto* stage = static_cast<KT_STAGE*>(TestRecord);
    switch (SubState) {
        case kStageTest:
            AddPlayer(0);
            SubState = kStageTest + 1;
            return false;
        case kStageTest + 1:
            StartStage(stage, TestStartFrame);
            SubState = kStageTest + 2;
            return false;
        case kStageTest + 2:
            if (!StageTimeOver()) return true;
            SubState = kStageTest + 3;
            return false;
        case kStageTest + 3:
            // The stage repeats from its test start frame.
            EndStage();
            SubState = kStageTest + 1;
            return false;
        default:
            return true;
    }
}
