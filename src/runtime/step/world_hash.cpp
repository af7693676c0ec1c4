#include "runtime/step/world_hash.h"

#include <box2d/box2d.h>

#include <cstring>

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
struct FNV {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void I(int64_t v) { Bytes(&v, sizeof v); }
    void F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        I(u);
    }
    // A record stands in by its GUID (0 for none), which is the same in every run of the project.
    void Rec(const KT_MNG* r) { I(r != nullptr ? r->GUID : 0); }
    // Something that is not a record (a script cell, a timeline entry): only whether it is there.
    void Has(const void* p) { I(p != nullptr); }
    void Rgba(const HN_RGBA& c) {
        F(c.r);
        F(c.g);
        F(c.b);
        F(c.a);
    }
    void Transform(const HN_TRANSFORM& t) {
        F(t.x);
        F(t.y);
        F(t.vx);
        F(t.vy);
        I(t.angle);
        I(t.scale);
        Rgba(t.color);
        Rgba(t.add);
        Rgba(t.color2);
        Rgba(t.add2);
    }
    void Hitbox(const HN_HITBOX& b) {
        I(b.Boxes.Count);
        for (const HN_BOX& box : b.Boxes) {
            F(box.x);
            F(box.y);
            F(box.w);
            F(box.h);
        }
    }
    void Mover(const HN_MOVER& m) {
        I(m.Active);
        I(m.Counter);
        I(m.Frames);
    }
};

// What a recording and its playback share. Left out: whether the world records or plays back, the
// recorder's position, the demo timer and the replay and demo numbers, which differ between the two by
// design; the input masks the recorder hands out are in.
void HashModes(FNV& f, const HN_WORLD& w) {
    f.I(w.FrameCount);
    f.I(w.SerialCounter);
    f.I(w.Mode);
    f.I(w.SubState);
    for (int32_t v : {w.StageIndex, w.StagesPlayed, w.NextStage, w.PlayerType, w.GameOverState,
                      w.GameOverTimer, w.PauseStep, w.LoadTotal, w.QuickCount, w.JumpTo, w.ShakeX, w.ShakeY})
        f.I(v);
    for (uint8_t v : {w.FirstStep, w.Frozen, w.TimeStop, w.Paused, w.GameOverActive, w.GameAborted,
                      w.ShopFreeze, w.FlashRequest, w.PlayerChange})
        f.I(v);
    f.I(w.JumpPending);
    f.I(w.Hold);
    f.I(w.Pressed);
    f.I(w.PrevHold);
    f.I(w.Analog[0]);
    f.I(w.Analog[1]);
    f.F(w.ScrollOffsetX);
    f.F(w.ScrollOffsetY);
    for (const HN_FADE* fade : {&w.FieldFade, &w.FrontFade})
        for (int32_t v : {fade->counter, fade->frames, fade->start, fade->target, fade->current}) f.I(v);
    f.Rec(w.Stage);
}

void HashVariables(FNV& f, const HN_WORLD& w) {
    f.Bytes(w.Work.data(), sizeof(w.Work));
    f.Bytes(w.GlobalFlag.data(), sizeof(w.GlobalFlag));
}

void HashScript(FNV& f, const HN_SCRIPT& s) {
    for (const HN_TASK& t : s.Tasks) {
        f.I(t.Active);
        f.Has(t.pLogic);
        f.I(t.Phase);
        f.I(t.Wait);
        f.I(t.X);
        f.I(t.Y);
        f.I(t.DestroyTimer);
        f.I(t.SoundFade);
        f.I(t.ScrollLayer);
        for (const HN_LOOP& l : t.Loop) {
            f.I(l.Count);
            f.I(l.X);
            f.I(l.Y);
        }
    }
    f.Mover(s.MoveXY);
    f.F(s.MoveXY.TargetX);
    f.F(s.MoveXY.TargetY);
    f.Mover(s.Polar);
    f.I(s.Polar.BaseAngle);
    f.F(s.Polar.Speed);
    f.Mover(s.Orbit);
    f.I(s.Orbit.TargetSerial);
    f.Mover(s.Homing);
    f.I(s.Homing.Remaining);
    f.Mover(s.Scaling);
    f.Mover(s.Rotate);
    f.Mover(s.Speed);
    f.Mover(s.Path);
    f.I(s.Path.Segment);
    f.F(s.Path.Position);
    f.Mover(s.Shot);
    f.Mover(s.Flash);
    f.Mover(s.Menu);
    f.I(s.Menu.Cursor);
    f.I(s.Menu.State);
    f.Mover(s.Shake);
    f.Mover(s.ColorFade);
    f.Mover(s.SystemColorFade);
    for (const auto& e : s.EffectTransition)
        if (e) f.Mover(*e);
}

void HashJoints(FNV& f, const HN_JOINT& j) {
    f.I(j.ControlMode);
    f.I(j.BaseAngle);
    f.I(j.Initialised);
    f.I(j.HistoryHead);
    f.I(j.HistoryLength);
    for (const HN_JOINT_NODE& n : j.Joints) {
        f.I(n.FkActive);
        f.I(n.FkCounter);
        f.F(n.AngleA);
        f.F(n.AngleB);
        f.F(n.DistanceA);
        f.F(n.DistanceB);
        f.I(n.EntitySerial);
        f.I(n.AbsoluteAngle);
        f.I(n.RelativeAngle);
        f.F(n.Distance);
        f.F(n.OwnerAngle);
        f.F(n.X);
        f.F(n.Y);
        f.I(n.CurrentPattern);
    }
}

void HashBody(FNV& f, const HN_BODY& b) {
    f.I(b.DrivesCharacter());
    f.I(b.PlacementPending());
    const b2Body* body = b.Body();
    if (body == nullptr) return;
    const b2Vec2& p = body->GetPosition();
    const b2Vec2& v = body->GetLinearVelocity();
    f.F(p.x);
    f.F(p.y);
    f.F(body->GetAngle());
    f.F(v.x);
    f.F(v.y);
    f.F(body->GetAngularVelocity());
    f.I(body->IsAwake());
}

void HashCharacter(FNV& f, const HN_OBJECT& o) {
    f.I(o.Serial);
    f.I(o.KillMark);
    f.I(o.DisplayPriority);
    f.I(o.MainFlag);
    f.I(o.State);
    f.I(o.Relation);
    f.I(o.JointIndex);
    f.I(o.ChildPriority);
    f.I(o.HomingTarget);
    f.I(o.ParentSerial);
    for (int32_t c : o.ChildSlots) f.I(c);
    for (const HN_SIGNAL& s : o.Signals) {
        f.I(s.Received);
        f.I(s.Value);
    }
    f.Bytes(o.Locals.data(), sizeof(o.Locals));
    f.I(o.MoveDirection);
    f.I(o.TravelDirection);
    f.Transform(o.Local);
    f.Transform(o.World);
    f.Transform(o.Previous);
    f.Transform(o.MovedFrom);
    f.F(o.Z);
    f.F(o.Age);
    f.I(o.ZOffset);
    for (int32_t v : {o.Life, o.MaxLife, o.Attack, o.Defence, o.Invincible, o.Score, o.SpriteIndex,
                      o.PatternRequest, o.OffScreenCount, o.BarrageCount, o.CurrentPattern, o.AttackMask,
                      o.DefenceCategory, o.ParamA, o.ParamB, o.FormationIndex})
        f.I(v);
    f.I(o.Anim.Requested);
    f.I(o.Anim.Frame);
    f.I(o.Anim.Countdown);
    f.Rec(o.pTemplate);
    f.Rec(o.pItem);
    f.Rec(o.DestroyObject);
    f.Rec(o.pScriptRecord);
    f.I(o.FollowBits);
    f.I(o.pFollow != nullptr ? o.pFollow->Serial : 0);
    f.F(o.DirVx);
    f.F(o.DirVy);
    f.I(o.MoveStopRequest);
    f.I(o.MoveRunning);
    f.Hitbox(o.AttackArea);
    f.Hitbox(o.DefenceArea);
    f.Hitbox(o.GrazeArea);
    HashScript(f, o.Script);
    f.I(o.pJoints != nullptr);
    if (o.pJoints != nullptr) HashJoints(f, *o.pJoints);
    f.I(o.pBody != nullptr);
    if (o.pBody != nullptr) HashBody(f, *o.pBody);
    f.I(static_cast<int64_t>(o.Effects.size()));
    for (const auto& e : o.Effects) {
        if (!e) continue;
        f.I(e->Enabled);
        for (float p : e->Param) f.F(p);
        for (float c : e->Current) f.F(c);
    }
}

void HashCharacters(FNV& f, const HN_WORLD& w) {
    for (const HN_OBJECT* o : w.Objects)
        if (o != nullptr) HashCharacter(f, *o);
    // Release order at the next step start.
    f.I(w.KillList.Count);
    for (const HN_OBJECT* o : w.KillList) f.I(o != nullptr ? o->Serial : 0);
}

int32_t SerialOf(const HN_OBJECT* o) {
    return o != nullptr ? o->Serial : 0;
}

void HashPlayers(FNV& f, const HN_WORLD& w) {
    f.I(w.Players.Count);
    for (const HN_PLAYER* p : w.Players) {
        if (p == nullptr) continue;
        f.Rec(p->Record);
        f.I(SerialOf(p->Ship));
        for (int32_t v : {p->BasePower,     p->SpeedLevel,    p->MoveDir,    p->Turned,      p->StageDir,
                          p->MainWait,      p->SubWait,       p->OptionWait, p->IdleSteps,   p->MainHoldCount,
                          p->SlowHoldCount, p->FastHoldCount, p->MaxLife,    p->CarriedLife, p->Score,
                          p->Lives,         p->Bombs,         p->Money,      p->Continues,   p->PowCursor,
                          p->Combo,         p->HitTimer,      p->Graze,      p->PrevGraze,   p->BombSerial})
            f.I(v);
        for (uint32_t v : {p->Hold, p->Pressed, p->Released, p->PrevHold, p->GrazeGauges}) f.I(v);
        for (int32_t g : p->Gauge) f.I(g);
        for (float v : {p->MoveStep[0], p->MoveStep[1], p->PrevPos[0], p->PrevPos[1]}) f.F(v);
        for (const HN_PLAYER_WEAPON& row : p->Weapons) {
            f.I(row.Current);
            f.I(row.Level);
            for (int32_t l : row.Levels) f.I(l);
            for (const HN_PLAYER_SHOT_STATE& s : row.States) {
                f.I(s.Timer);
                f.F(s.SweepPhase);
                f.F(s.SweepAngle);
            }
        }
        for (const auto& list : p->Shots) {
            f.I(list.Count);
            for (const HN_OBJECT* s : list) f.I(SerialOf(s));
        }
        for (const HN_PLAYER_OPTION& o : p->Options) {
            f.I(o.Active);
            f.I(SerialOf(o.Character));
            f.I(o.Placement);
            for (float v : o.Prev) f.F(v);
            for (float v : o.Target) f.F(v);
            for (float v : o.Cur) f.F(v);
            f.F(o.FinalAngle);
            f.F(o.Blend);
            f.I(o.DirTarget);
            f.I(o.Spin);
            f.F(o.Radius);
        }
        for (const auto* trail : {&p->TrailAll, &p->TrailMoved})
            for (const HN_TRAIL_POINT& t : *trail) {
                f.F(t.x);
                f.F(t.y);
            }
    }
}

void HashBarrages(FNV& f, const HN_WORLD& w) {
    f.I(w.Barrages.Count);
    for (const HN_BARRAGE* b : w.Barrages) {
        if (b == nullptr) continue;
        f.Rec(b->Pattern);
        f.Rec(b->Bullet);
        f.I(b->OwnerSerial);
        for (bool v : {b->Released, b->Finished, b->AimTaken, b->FireOffScreen}) f.I(v);
        f.F(b->OffsetX);
        f.F(b->OffsetY);
        f.I(b->Age);
        f.I(b->Countdown);
        f.I(b->ParamA);
        f.I(b->ParamB);
        f.F(b->Aim);
        f.I(b->LastVolley);
    }
}

void HashSpawns(FNV& f, const HN_WORLD& w) {
    for (const KT_ARRAY<HN_SPAWN*>* queue : {&w.SpawnQueue, &w.FormationQueue}) {
        f.I(queue->Count);
        for (const HN_SPAWN* e : *queue) {
            if (e == nullptr) continue;
            f.Has(e->pPlace);
            f.Has(e->pCell);
            f.I(e->OriginSerial);
            f.I(e->NextMember);
            f.I(e->Countdown);
            f.F(e->OffsetX);
            f.F(e->OffsetY);
            f.I(e->AllSpawned);
            f.I(e->Broken);
            f.I(e->ScoreBonus);
            for (int32_t serial : e->Members) f.I(serial);
        }
    }
}

void HashScrolls(FNV& f, const HN_WORLD& w) {
    // The background decides position placements, spawn positions and background hits.
    f.I(w.Scrolls.Count);
    for (const HN_SCROLL* s : w.Scrolls) {
        if (s == nullptr) continue;
        for (float v : {s->X, s->Y, s->SpeedX, s->SpeedY, s->SpeedTargetX, s->SpeedTargetY, s->MoveTargetX,
                        s->MoveTargetY})
            f.F(v);
        f.I(s->Color);
        f.I(s->Visible);
        f.I(s->HitSwitch);
        for (int32_t v : {s->SpeedCounter, s->ColorCounter, s->MoveCounter}) f.I(v);
        for (uint8_t v : {s->SpeedActive, s->ColorActive, s->MoveActive}) f.I(v);
    }
}

void HashSound(FNV& f, const HN_WORLD& w) {
    // The SOUND commands wait on the music's fade; the record and its fade are game state, the stream
    // position is not.
    f.Rec(w.Music);
    if (w.Music != nullptr && w.Music->ClassKind() == KT_KIND_MUSIC) {
        const auto* music = static_cast<const KT_MUSIC*>(w.Music);
        f.I(music->FadeActive);
        f.F(music->FadeLevel);
        f.F(music->FadeTarget);
    }
}

void HashGenerators(FNV& f, const HN_WORLD& w) {
    if (w.Project == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) {
        const Mt19937& g = w.Project->Random.Generator(i);
        f.Bytes(g.State, sizeof(g.State));
        f.I(g.Index);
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
