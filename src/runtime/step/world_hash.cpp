#include "runtime/step/world_hash.h"

#include <box2d/box2d.h>

#include <cstring>
#include <type_traits>

#include "project/kt_danmak.h"
#include "project/kt_mng.h"
#include "project/kt_music.h"
#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_body.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/player/hn_player.h"
#include "runtime/stage/hn_barrage.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

namespace {
// Something that is not a record (a script cell, a timeline entry, a place): only whether it is there.
struct PRESENT {
    bool there;
};
PRESENT Present(const void* p) {
    return {p != nullptr};
}

// FNV-1a's offset and prime, taken a 64-bit word at a time: one multiply per field rather than eight
// keeps hashing a full world every step cheap enough for the whole-game tests. Each step (xor, multiply
// by an odd number, xor-shift) is a bijection, so a single differing word always changes the result; the
// shift carries high bits down, so differences in the high bits of two words do not cancel.
struct FNV {
    uint64_t h = 1469598103934665603ull;
    void Word(uint64_t w) {
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
            uint64_t w;
            std::memcpy(&w, b + i, sizeof w);
            Word(w);
        }
        for (; i < n; ++i) Word(b[i]);
    }

    // Mixes each field in turn, in the order given.
    template <class... T>
    void Fields(const T&... v) {
        (Field(v), ...);
    }
    // A list whose length is game state: its count, then each entry.
    template <class L>
    void List(const L& list) {
        Fields(list.Count, list);
    }

    // Whole numbers, flags and enumerations as 64-bit integers.
    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) void Field(T v) {
        Word(static_cast<uint64_t>(static_cast<int64_t>(v)));
    }
    // Floats by their bits (as a 64-bit integer).
    void Field(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        Field(u);
    }
    void Field(double) = delete;  // no silent narrowing: say which width is game state
    // A record stands in by its GUID (0 for none), which is the same in every run of the project.
    void Field(const KT_MNG* r) { Field(r != nullptr ? r->GUID : 0); }
    // A character stands in by its serial number (0 for none).
    void Field(const HN_OBJECT* o) { Field(o != nullptr ? o->Serial : 0); }
    void Field(PRESENT p) { Field(p.there); }
    // A fixed-size run of fields (arrays, rows, trails): each entry, without a count.
    template <class R>
    requires requires(const R& r) {
        r.begin();
        r.end();
    }
    void Field(const R& range) {
        for (const auto& v : range) Field(v);
    }

    void Field(const HN_RGBA& c) { Fields(c.r, c.g, c.b, c.a); }
    void Field(const HN_TRANSFORM& t) {
        Fields(t.x, t.y, t.vx, t.vy, t.angle, t.scale, t.color, t.add, t.color2, t.add2);
    }
    void Field(const HN_BOX& b) { Fields(b.x, b.y, b.w, b.h); }
    void Field(const HN_HITBOX& b) { List(b.Boxes); }
    void Field(const HN_SIGNAL& s) { Fields(s.Received, s.Value); }
    void Field(const HN_FADE& f) { Fields(f.counter, f.frames, f.start, f.target, f.current); }
    void Field(const HN_MOVER& m) { Fields(m.Active, m.Counter, m.Frames); }
    void Field(const HN_LOOP& l) { Fields(l.Count, l.X, l.Y); }
    void Field(const HN_TASK& t) {
        Fields(t.Active, Present(t.pLogic), t.Phase, t.Wait, t.X, t.Y, t.DestroyTimer, t.SoundFade,
               t.ScrollLayer, t.Loop);
    }
    void Field(const HN_JOINT_NODE& n) {
        Fields(n.FkActive, n.FkCounter, n.AngleA, n.AngleB, n.DistanceA, n.DistanceB, n.EntitySerial,
               n.AbsoluteAngle, n.RelativeAngle, n.Distance, n.OwnerAngle, n.X, n.Y, n.CurrentPattern);
    }
    void Field(const HN_PLAYER_SHOT_STATE& s) { Fields(s.Timer, s.SweepPhase, s.SweepAngle); }
    void Field(const HN_PLAYER_WEAPON& w) { Fields(w.Current, w.Level, w.Levels, w.States); }
    void Field(const HN_PLAYER_OPTION& o) {
        Fields(o.Active, o.Character, o.Placement, o.Prev, o.Target, o.Cur, o.FinalAngle, o.Blend,
               o.DirTarget, o.Spin, o.Radius);
    }
    void Field(const HN_TRAIL_POINT& t) { Fields(t.x, t.y); }
};

// What a recording and its playback share. Left out: whether the world records or plays back, the
// recorder's position, the demo timer and the replay and demo numbers, which differ between the two by
// design; the input masks the recorder hands out are in.
void HashModes(FNV& f, const HN_WORLD& w) {
    f.Fields(w.FrameCount, w.SerialCounter, w.Mode, w.SubState, w.StageIndex, w.StagesPlayed, w.NextStage,
             w.PlayerType, w.GameOverState, w.GameOverTimer, w.PauseStep, w.LoadTotal, w.QuickCount, w.JumpTo,
             w.ShakeX, w.ShakeY, w.FirstStep, w.Frozen, w.TimeStop, w.Paused, w.GameOverActive, w.GameAborted,
             w.ShopFreeze, w.FlashRequest, w.PlayerChange, w.JumpPending, w.Hold, w.Pressed, w.PrevHold,
             w.Analog, w.ScrollOffsetX, w.ScrollOffsetY, w.FieldFade, w.FrontFade, w.Stage);
}

void HashVariables(FNV& f, const HN_WORLD& w) {
    f.Bytes(w.Work.data(), sizeof(w.Work));
    f.Bytes(w.GlobalFlag.data(), sizeof(w.GlobalFlag));
}

void HashScript(FNV& f, const HN_SCRIPT& s) {
    f.Fields(s.Tasks, s.MoveXY, s.MoveXY.TargetX, s.MoveXY.TargetY, s.Polar, s.Polar.BaseAngle, s.Polar.Speed,
             s.Orbit, s.Orbit.TargetSerial, s.Homing, s.Homing.Remaining, s.Scaling, s.Rotate, s.Speed,
             s.Path, s.Path.Segment, s.Path.Position, s.Shot, s.Flash, s.Menu, s.Menu.Cursor, s.Menu.State,
             s.Shake, s.ColorFade, s.SystemColorFade);
    for (const auto& e : s.EffectTransition)
        if (e) f.Field(*e);
}

void HashJoints(FNV& f, const HN_JOINT& j) {
    f.Fields(j.ControlMode, j.BaseAngle, j.Initialised, j.HistoryHead, j.HistoryLength, j.Joints);
}

void HashBody(FNV& f, const HN_BODY& b) {
    f.Fields(b.DrivesCharacter(), b.PlacementPending());
    const b2Body* body = b.Body();
    if (body == nullptr) return;
    const b2Vec2& p = body->GetPosition();
    const b2Vec2& v = body->GetLinearVelocity();
    f.Fields(p.x, p.y, body->GetAngle(), v.x, v.y, body->GetAngularVelocity(), body->IsAwake());
}

void HashCharacter(FNV& f, const HN_OBJECT& o) {
    f.Fields(o.Serial, o.KillMark, o.DisplayPriority, o.MainFlag, o.State, o.Relation, o.JointIndex,
             o.ChildPriority, o.HomingTarget, o.ParentSerial, o.ChildSlots, o.Signals);
    f.Bytes(o.Locals.data(), sizeof(o.Locals));
    f.Fields(o.MoveDirection, o.TravelDirection, o.Local, o.World, o.Previous, o.MovedFrom, o.Z, o.Age,
             o.ZOffset, o.Life, o.MaxLife, o.Attack, o.Defence, o.Invincible, o.Score, o.SpriteIndex,
             o.PatternRequest, o.OffScreenCount, o.BarrageCount, o.CurrentPattern, o.AttackMask,
             o.DefenceCategory, o.ParamA, o.ParamB, o.FormationIndex, o.Anim.Requested, o.Anim.Frame,
             o.Anim.Countdown, o.pTemplate, o.pItem, o.DestroyObject, o.pScriptRecord, o.FollowBits,
             o.pFollow, o.DirVx, o.DirVy, o.MoveStopRequest, o.MoveRunning, o.AttackArea, o.DefenceArea,
             o.GrazeArea);
    HashScript(f, o.Script);
    f.Field(o.pJoints != nullptr);
    if (o.pJoints != nullptr) HashJoints(f, *o.pJoints);
    f.Field(o.pBody != nullptr);
    if (o.pBody != nullptr) HashBody(f, *o.pBody);
    f.Field(o.Effects.size());
    for (const auto& e : o.Effects)
        if (e) f.Fields(e->Enabled, e->Param, e->Current);
}

void HashCharacters(FNV& f, const HN_WORLD& w) {
    for (const HN_OBJECT* o : w.Objects)
        if (o != nullptr) HashCharacter(f, *o);
    // Release order at the next step start.
    f.List(w.KillList);
}

void HashPlayers(FNV& f, const HN_WORLD& w) {
    f.Field(w.Players.Count);
    for (const HN_PLAYER* p : w.Players) {
        if (p == nullptr) continue;
        f.Fields(p->Record, p->Ship, p->BasePower, p->SpeedLevel, p->MoveDir, p->Turned, p->StageDir,
                 p->MainWait, p->SubWait, p->OptionWait, p->IdleSteps, p->MainHoldCount, p->SlowHoldCount,
                 p->FastHoldCount, p->MaxLife, p->CarriedLife, p->Score, p->Lives, p->Bombs, p->Money,
                 p->Continues, p->PowCursor, p->Combo, p->HitTimer, p->Graze, p->PrevGraze, p->BombSerial,
                 p->Hold, p->Pressed, p->Released, p->PrevHold, p->GrazeGauges, p->Gauge, p->MoveStep,
                 p->PrevPos, p->Weapons);
        for (const auto& list : p->Shots) f.List(list);
        f.Fields(p->Options, p->TrailAll, p->TrailMoved);
    }
}

void HashBarrages(FNV& f, const HN_WORLD& w) {
    f.Field(w.Barrages.Count);
    for (const HN_BARRAGE* b : w.Barrages)
        if (b != nullptr)
            f.Fields(b->Pattern, b->Bullet, b->OwnerSerial, b->Released, b->Finished, b->AimTaken,
                     b->FireOffScreen, b->OffsetX, b->OffsetY, b->Age, b->Countdown, b->ParamA, b->ParamB,
                     b->Aim, b->LastVolley);
}

void HashSpawns(FNV& f, const HN_WORLD& w) {
    for (const KT_ARRAY<HN_SPAWN*>* queue : {&w.SpawnQueue, &w.FormationQueue}) {
        f.Field(queue->Count);
        for (const HN_SPAWN* e : *queue)
            if (e != nullptr)
                f.Fields(Present(e->pPlace), Present(e->pCell), e->OriginSerial, e->NextMember, e->Countdown,
                         e->OffsetX, e->OffsetY, e->AllSpawned, e->Broken, e->ScoreBonus, e->Members);
    }
}

void HashScrolls(FNV& f, const HN_WORLD& w) {
    // The background decides position placements, spawn positions and background hits.
    f.Field(w.Scrolls.Count);
    for (const HN_SCROLL* s : w.Scrolls)
        if (s != nullptr)
            f.Fields(s->X, s->Y, s->SpeedX, s->SpeedY, s->SpeedTargetX, s->SpeedTargetY, s->MoveTargetX,
                     s->MoveTargetY, s->Color, s->Visible, s->HitSwitch, s->SpeedCounter, s->ColorCounter,
                     s->MoveCounter, s->SpeedActive, s->ColorActive, s->MoveActive);
}

void HashSound(FNV& f, const HN_WORLD& w) {
    // The SOUND commands wait on the music's fade; the record and its fade are game state, the stream
    // position is not.
    f.Field(w.Music);
    if (w.Music != nullptr && w.Music->ClassKind() == KT_KIND_MUSIC) {
        const auto* music = static_cast<const KT_MUSIC*>(w.Music);
        f.Fields(music->FadeActive, music->FadeLevel, music->FadeTarget);
    }
}

void HashGenerators(FNV& f, const HN_WORLD& w) {
    if (w.Project == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) {
        const Mt19937& g = w.Project->Random.Generator(i);
        f.Bytes(g.State, sizeof(g.State));
        f.Field(g.Index);
    }
}
}  // namespace

namespace {
using GROUP_HASH = void (*)(FNV&, const HN_WORLD&);
struct GROUP {
    const char* name;
    GROUP_HASH hash;
};
constexpr GROUP kGroups[] = {
    {"modes", HashModes},     {"variables", HashVariables}, {"characters", HashCharacters},
    {"players", HashPlayers}, {"barrages", HashBarrages},   {"spawns", HashSpawns},
    {"scrolls", HashScrolls}, {"sound", HashSound},         {"generators", HashGenerators},
};
}  // namespace

uint64_t WorldHash(const HN_WORLD& w) {
    FNV f;
    for (const GROUP& g : kGroups) g.hash(f, w);
    return f.h;
}

std::vector<std::pair<std::string, uint64_t>> WorldHashGroups(const HN_WORLD& w) {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const GROUP& g : kGroups) {
        FNV f;
        g.hash(f, w);
        out.emplace_back(g.name, f.h);
    }
    return out;
}
