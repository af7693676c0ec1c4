// DRAW commands: sprite and pattern changes with the animation cursor, colour fades to their end values,
// the drawing method, effect parameter ramps, the video loop, the screen shake with its decay, the screen
// fades and the Stop command; wait rules I and C through the real interpreter; hostile values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "project/kt_object_eff.h"
#include "project/kt_script.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/object/hn_video.h"
#include "runtime/script/cmd_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

// Every cell built in this file uses kDraw as its first argument to CmdFixture::Cell. The enum
// numbers the commands inside it, from sprite at 0 to stop at 8, and each test passes the one its
// handler expects.
constexpr uint8_t kDraw = 6;
enum : uint8_t { kSprite = 0, kPattern, kColor, kMethod, kEffect, kVideo, kShake, kFade, kDrawStop };

using tess::test::Halves;

// Every test builds a fresh fixture. Both screen fades are reset in the constructor, so the fade
// and stop tests start from a known state. Anything added to templ must be added before Make,
// because Spawn builds the object from the template at that moment.
struct DrawFixture : tess::test::CmdFixture {
    DrawFixture() : CmdFixture(Empty{}, 20, 4) {
        templ = Template(MF_NO_SELF_DESTRUCT);
        world->FieldFade.Reset(0, 0, 100, 100);
        world->FrontFade.Reset(0, 0, 100, 100);
    }
    // Copying Local into World makes the world values match the local ones without running a
    // parent update. The shake and colour tests read them right after spawning.
    void Make() {
        o = Spawn(templ, 50, 50);
        o->World = o->Local;
    }
    // Each pair in params is a parameter number and its value. When wait is WAIT_FRAMES, frame is
    // the count to wait, as the interpreter test shows with WAIT_FRAMES and 2 arriving on step 2.
    static KT_SCRIPT_LOGIC Cell(uint8_t index, std::initializer_list<std::pair<int, int32_t>> params,
                                uint8_t wait = WAIT_NONE, int32_t frame = 0) {
        return CmdFixture::Cell(kDraw, index, params, wait, frame);
    }
    // The movers of this file in the runner's order.
    void Movers() {
        // Only active movers are stepped, in the order shake, colour, system colour, then effects.
        // Tests that read values after a single Movers call depend on this order.
        HN_SCRIPT& s = o->Script;
        if (s.Shake.Active) StepShake(s);
        if (s.ColorFade.Active) StepColorFade(s, s.ColorFade, false);
        if (s.SystemColorFade.Active) StepColorFade(s, s.SystemColorFade, true);
        // EffectTransition slots stay null until an effect command creates one, so each slot is
        // checked before it is dereferenced.
        for (auto& tr : s.EffectTransition)
            if (tr && tr->Active) StepEffectTransition(s, *tr);
    }
};

// Each channel is compared within 1e-5 because the fades interpolate in float. The what text names
// the failing pair in the test output.
void ExpectColor(const HN_RGBA& c, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(c.r, r, 1e-5) << what;
    EXPECT_NEAR(c.g, g, 1e-5) << what;
    EXPECT_NEAR(c.b, b, 1e-5) << what;
    EXPECT_NEAR(c.a, a, 1e-5) << what;
}

// The second sprite shares the first one's patterns and animations. Keeping the animation can then
// be checked by pointer: after the switch, pAnim must point into the second sprite's list.
TEST(HnCmdDraw, SpriteRestartsOrKeepsTheAnimation) {
    DrawFixture f;
    auto* second = static_cast<KT_SPRITE*>(f.project->NewRecord(KT_KIND_SPRITE));
    second->Patterns = f.sprite->Patterns;
    second->Anims = f.sprite->Anims;
    KT_REF ref(second->GUID);
    ref.pRecord = second;
    f.templ->Sprites.push_back(ref);
    f.templ->PARAM[0] = -1;  // animation 0
    f.Make();
    // Four updates move the animation cursor forward, so the test can tell keeping the frame apart
    // from restarting it.
    for (int i = 0; i < 4; ++i) f.o->Update();
    ASSERT_EQ(f.o->Anim.pAnim, &f.sprite->Anims[0]);
    const int32_t frame = f.o->Anim.Frame;
    // Keeping the animation: same frame, but played from the new sprite's list.
    EXPECT_EQ(f.Enter(CmdDrawSprite, DrawFixture::Cell(kSprite, {{1, 1}, {7, 1}})), SCRIPT_NEXT);
    EXPECT_EQ(f.o->SpriteIndex, 1);
    EXPECT_EQ(f.o->PatternRequest, -1);
    EXPECT_EQ(f.o->Anim.pAnim, &second->Anims[0]);
    EXPECT_EQ(f.o->Anim.Frame, frame);
    // Without: the first pattern, the cursor from the start.
    f.o->State |= ST_ANIM_CHANGED;
    f.Enter(CmdDrawSprite, DrawFixture::Cell(kSprite, {{1, 0}}));
    EXPECT_EQ(f.o->SpriteIndex, 0);
    EXPECT_EQ(f.o->PatternRequest, 1);
    EXPECT_EQ(f.o->Anim.pAnim, nullptr);
    EXPECT_EQ(f.o->Anim.Frame, 0);
    EXPECT_FALSE(f.o->HasState(ST_ANIM_CHANGED));
    // A sprite number past the list keeps nothing of the old animation.
    f.o->PatternRequest = -1;
    f.o->Update();
    f.Enter(CmdDrawSprite, DrawFixture::Cell(kSprite, {{1, 99}, {7, 1}}));
    EXPECT_EQ(f.o->Anim.pAnim, nullptr);
    EXPECT_TRUE(f.o->Update());  // draws the missing-sprite placeholder, reads nothing outside
}

TEST(HnCmdDraw, PatternFromTheCellOrALocalVariable) {
    DrawFixture f;
    f.Make();
    f.o->Locals[63] = -2;
    // Parameter 6 is a Halves pair: a first half of 1 reads the pattern from the local variable
    // named in the second half. Locals[63] gives -2. Variable numbers 64 and -1 leave the request
    // at its earlier 5, and a p6 of 0 takes parameter 2 directly.
    const struct {
        int32_t p2, p6, expected;
    } cases[] = {{3, 0, 3}, {3, Halves(1, 63), -2}, {3, Halves(1, 64), 5}, {3, Halves(1, -1), 5}};
    for (const auto& c : cases) {
        f.o->PatternRequest = 5;
        EXPECT_EQ(f.Enter(CmdDrawPattern, DrawFixture::Cell(kPattern, {{2, c.p2}, {6, c.p6}})), SCRIPT_NEXT);
        EXPECT_EQ(f.o->PatternRequest, c.expected) << c.p6;
    }
}

TEST(HnCmdDraw, ColorFadesReachTheirEndValues) {
    struct Case {
        int32_t changeColor, changeAdd, frames, system;
    };
    // Frames of 0 and -3 still finish after a single step. Parameter 3 packs the offset target the
    // same way as parameter 2, so 0x00FF0000 is blue 1 with the rest 0. A system value of 1 sends
    // both targets to color2 and add2 instead.
    for (const Case c :
         {Case{1, 1, 4, 0}, Case{1, 0, 4, 1}, Case{0, 1, 1, 0}, Case{1, 1, 0, 1}, Case{1, 1, -3, 0}}) {
        DrawFixture f;
        f.Make();
        HN_RGBA& color = c.system ? f.o->Local.color2 : f.o->Local.color;
        HN_RGBA& add = c.system ? f.o->Local.add2 : f.o->Local.add;
        // The offset starts at 0.5 on every channel, so the test can tell a changed offset from an
        // untouched one.
        add = {0.5f, 0.5f, 0.5f, 0.5f};
        // Bytes lowest first: red 0xFF, green 0x80, blue 0x00, alpha 0x40.
        const KT_SCRIPT_LOGIC cell = DrawFixture::Cell(kColor,
                                                       {{0, c.changeColor},
                                                        {1, c.changeAdd},
                                                        {2, 0x400080FF},
                                                        {3, 0x00FF0000},
                                                        {4, c.frames},
                                                        {5, c.system}},
                                                       WAIT_COMPLETED);
        EXPECT_EQ(f.Enter(CmdDrawColor, cell), SCRIPT_STAY);
        // Zero or negative frames still need one mover step before the fade ends, so the loop runs
        // at least once.
        const int steps = std::max(c.frames, 1);
        for (int i = 0; i < steps; ++i) {
            // Run is checked before the mover step, so it reports STAY until the step that
            // finishes the fade has run. After the loop, the next Run returns NEXT.
            EXPECT_EQ(f.Run(CmdDrawColor, cell), SCRIPT_STAY);
            f.Movers();
            // After 2 of 4 linear steps from white, green sits halfway between 1 and 128/255, and
            // blue halfway between 1 and 0, giving 0.5. Red stays at 1 because its target is 1.
            if (i == 1 && c.frames == 4) {  // halfway
                if (c.changeColor)
                    ExpectColor(color, 1, (1 + 128 / 255.0f) / 2, 0.5f, (1 + 64 / 255.0f) / 2, "half");
            }
        }
        EXPECT_EQ(f.Run(CmdDrawColor, cell), SCRIPT_NEXT);
        if (c.changeColor)
            ExpectColor(color, 1, 128 / 255.0f, 0, 64 / 255.0f, "vertex");
        else
            ExpectColor(color, 1, 1, 1, 1, "vertex untouched");
        if (c.changeAdd)
            ExpectColor(add, 0, 0, 1, 0, "offset");
        else
            ExpectColor(add, 0.5f, 0.5f, 0.5f, 0.5f, "offset untouched");
        // The other pair is left alone.
        ExpectColor(c.system ? f.o->Local.color : f.o->Local.color2, 1, 1, 1, 1, "other pair");
    }
}

// The three parameters are stored in Blend, TexFilter and TexAddress exactly as given, including
// INT32_MIN and -7. The test expects no clamping.
TEST(HnCmdDraw, MethodSetsBlendFilterAndAddressing) {
    DrawFixture f;
    f.Make();
    for (auto [blend, filter, address] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
             {0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 1, 0}, {INT32_MIN, INT32_MAX, -7}}) {
        EXPECT_EQ(f.Enter(CmdDrawMethod, DrawFixture::Cell(kMethod, {{3, blend}, {4, filter}, {5, address}})),
                  SCRIPT_NEXT);
        EXPECT_EQ(f.o->Blend, blend);
        EXPECT_EQ(f.o->TexFilter, filter);
        EXPECT_EQ(f.o->TexAddress, address);
    }
}

// The object ends up with three effects. The raster is at index 1 and the scroll at index 2, and
// the raster starts from the template's PARAM values 10, 20 and 30.
TEST(HnCmdDraw, EffectRampsTheParametersOfItsKind) {
    DrawFixture f;
    for (int32_t index : {KT_OBJECT_EFF::RASX, KT_OBJECT_EFF::UVSCR}) {
        auto e = KT_OBJECT_EFF::Create(index);
        e->ENABLED = true;
        f.templ->Effects.push_back(std::move(e));
    }
    static_cast<KT_OBJECT_RAS&>(*f.templ->Effects[0]).PARAM = {10, 20, 30};
    f.Make();
    ASSERT_EQ(f.o->Effects.size(), 3u);
    HN_OBJECT_EFF& ras = *f.o->Effects[1];
    f.o->Locals[5] = 40;
    // Raster: to (50, 20 + 40, 0, 0) over 4 frames, the second value relative and from a variable.
    KT_SCRIPT_LOGIC cell =
        DrawFixture::Cell(kEffect, {{0, 0}, {1, 0}, {2, 4}, {4, 50}, {5, 7}}, WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdDrawEffect, cell), SCRIPT_STAY);
    f.Movers();
    f.Movers();
    // Parameter 0 goes from 10 to 50 and parameter 1 from 20 to 7, so after 2 of 4 steps they are
    // at 30 and 13.5. Parameter 2 goes from 30 to 0.
    EXPECT_FLOAT_EQ(ras.Param[0], 30);  // halfway from 10 to 50
    EXPECT_FLOAT_EQ(ras.Param[1], 13.5f);
    f.Movers();
    f.Movers();
    EXPECT_FLOAT_EQ(ras.Param[0], 50);
    EXPECT_FLOAT_EQ(ras.Param[1], 7);
    EXPECT_FLOAT_EQ(ras.Param[2], 0);
    EXPECT_EQ(f.Run(CmdDrawEffect, cell), SCRIPT_NEXT);
    // Parameter 12 makes parameters 8 to 11 variable numbers, all reading Locals[5], which is 40.
    // Parameter 1 makes the values relative, so 50 becomes 90 and 7 becomes 47.
    KT_SCRIPT_LOGIC relative =
        DrawFixture::Cell(kEffect, {{0, 0}, {1, 1}, {2, 0}, {8, 5}, {9, 5}, {10, 5}, {11, 5}, {12, 1}});
    f.Enter(CmdDrawEffect, relative);
    f.Movers();  // 0 frames: at the target in one step
    EXPECT_FLOAT_EQ(ras.Param[0], 90);
    EXPECT_FLOAT_EQ(ras.Param[1], 47);
    // Slot 0 belongs to kind 0, the raster. With 0 frames its transition ends in the same step
    // that reaches the target.
    EXPECT_FALSE(f.o->Script.EffectTransition[0]->Active);
    // The scroll's speed ramps and the effect follows at its next update.
    f.Enter(CmdDrawEffect, DrawFixture::Cell(kEffect, {{0, 2}, {2, 1}, {6, 300}}));
    f.Movers();
    auto& uv = static_cast<HN_OBJECT_UVSCR&>(*f.o->Effects[2]);
    uv.Update();
    EXPECT_FLOAT_EQ(uv.OffsetU, 3);
}

TEST(HnCmdDraw, EffectWithoutSuchAnEffectOrKindStartsNothing) {
    DrawFixture f;
    auto e = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::ASPECT);
    e->ENABLED = true;
    f.templ->Effects.push_back(std::move(e));
    f.Make();
    // The template has only an ASPECT effect, so kinds 0, 1 and 2 find no matching effect, and -1,
    // 4 and INT32_MIN are not kinds at all. Each returns NEXT even with WAIT_COMPLETED, because
    // nothing is running to wait for.
    for (int32_t kind : {0, 1, 2, -1, 4, INT32_MIN}) {
        const KT_SCRIPT_LOGIC cell = DrawFixture::Cell(kEffect, {{0, kind}, {2, 5}}, WAIT_COMPLETED);
        EXPECT_EQ(f.Enter(CmdDrawEffect, cell), SCRIPT_NEXT) << kind;
    }
    for (const auto& tr : f.o->Script.EffectTransition) EXPECT_FALSE(tr);
    // A variable number outside 0-63 makes the command do nothing.
    const KT_SCRIPT_LOGIC bad = DrawFixture::Cell(kEffect, {{0, 3}, {2, 5}, {8, 64}, {12, 1}});
    EXPECT_EQ(f.Enter(CmdDrawEffect, bad), SCRIPT_NEXT);
    EXPECT_FALSE(f.o->Script.EffectTransition[3]);
}

TEST(HnCmdDraw, VideoSwitchesItsLoop) {
    DrawFixture f;
    f.templ->ENABLEMOV = true;
    f.Make();
    ASSERT_TRUE(f.o->pVideo);
    EXPECT_FALSE(f.o->pVideo->Loop);
    // A p1 of 1 turns looping on and 2 turns it off. The 0 case follows a 1 and keeps true, and
    // the 3 case follows a 2 and keeps false, so other values leave the loop unchanged.
    const struct {
        int32_t p1;
        bool loop;
    } cases[] = {{1, true}, {0, true}, {2, false}, {3, false}, {1, true}};
    for (const auto& c : cases) {
        f.Enter(CmdDrawVideo, DrawFixture::Cell(kVideo, {{1, c.p1}}));
        EXPECT_EQ(f.o->pVideo->Loop, c.loop) << c.p1;
    }
    DrawFixture g;  // no video: nothing to switch
    g.Make();
    EXPECT_EQ(g.Enter(CmdDrawVideo, DrawFixture::Cell(kVideo, {{1, 1}})), SCRIPT_NEXT);
    EXPECT_FALSE(g.o->pVideo);
}

TEST(HnCmdDraw, ShakeDecaysToZeroAndEnds) {
    struct Case {
        int32_t x, y, frames, decay;
        std::vector<int32_t> amplitudes;  // x amplitude after each step
    };
    // Amplitudes are stored as the parameter times 100. Each step multiplies the amplitude by (100
    // - decay)%, truncating, so 300 at 50% gives 150, 75, 37. After frames steps the mover ends
    // with the amplitude at 0, which is why each list has frames + 1 entries.
    const Case cases[] = {
        {3, 0, 3, 0, {300, 300, 300, 0}},   {3, 0, 3, 50, {150, 75, 37, 0}},
        {2, 2, 2, 100, {0, 0, 0}},           // still shaking (by nothing) the step after the start
        {-4, 0, 2, 50, {200, 100, 0}},       // the absolute amplitude
        {4, 0, 3, -50, {400, 400, 400, 0}},  // a negative decay counts as none, never growth
        {4, 0, 2, 250, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Make();
        const KT_SCRIPT_LOGIC cell =
            DrawFixture::Cell(kShake, {{0, c.x}, {1, c.y}, {2, c.frames}, {3, c.decay}}, WAIT_COMPLETED);
        EXPECT_EQ(f.Enter(CmdDrawShake, cell), SCRIPT_STAY);
        // The offset drawn on entering never exceeds the starting amplitude. After each step it
        // never exceeds the amplitude of that step.
        EXPECT_LE(std::abs(f.world->ShakeX), std::abs(c.x) * 100);
        for (size_t k = 0; k < c.amplitudes.size(); ++k) {
            f.Movers();
            EXPECT_EQ(f.o->Script.Shake.AmplitudeX, c.amplitudes[k]) << c.decay << " step " << k;
            EXPECT_LE(std::abs(f.world->ShakeX), c.amplitudes[k]);
            EXPECT_LE(std::abs(f.world->ShakeY), c.y * 100);
        }
        // When the shake ends, the world shake offsets go back to 0, and a Run on the waiting cell
        // then moves on.
        EXPECT_FALSE(f.o->Script.Shake.Active);
        EXPECT_EQ(f.world->ShakeX, 0);
        EXPECT_EQ(f.world->ShakeY, 0);
        EXPECT_EQ(f.Run(CmdDrawShake, cell), SCRIPT_NEXT);
    }
    // Huge amplitudes stay in range; no frames means no shake.
    DrawFixture f;
    f.Make();
    f.Enter(CmdDrawShake, DrawFixture::Cell(kShake, {{0, INT32_MIN}, {1, INT32_MAX}, {2, 5}, {3, 1}}));
    // INT32_MIN times 100 saturates to INT32_MAX rather than wrapping. The six steps that follow
    // check that the decay from that size stays in range.
    EXPECT_EQ(f.o->Script.Shake.AmplitudeX, INT32_MAX);
    for (int i = 0; i < 6; ++i) f.Movers();
    // A frame count of 0 leaves the shake inactive right away.
    f.Enter(CmdDrawShake, DrawFixture::Cell(kShake, {{0, 1}, {2, 0}}));
    EXPECT_FALSE(f.o->Script.Shake.Active);
}

TEST(HnCmdDraw, ShakeDrawsFromTheThirdGenerator) {
    DrawFixture f;
    f.Make();
    const Mt19937 game = f.project->Random[0];
    f.Enter(CmdDrawShake, DrawFixture::Cell(kShake, {{0, 5}, {1, 5}, {2, 3}}));
    f.Movers();
    // Copies of the generator from before and after the shake are compared on their next draw.
    // Equal values mean the shake took no number from Random[0].
    Mt19937 copy = game;
    Mt19937 now = f.project->Random[0];
    EXPECT_EQ(copy.Next(), now.Next());  // the game generator is untouched
}

TEST(HnCmdDraw, FadeStartsTheFieldOrFrontFadeAndWaits) {
    DrawFixture f;
    f.Make();
    // Front fade from 10 to 250 over 4 frames in red.
    const KT_SCRIPT_LOGIC front = DrawFixture::Cell(
        kFade, {{0, static_cast<int32_t>(0xFFFF0000u)}, {1, Halves(1, 10)}, {2, Halves(250, 4)}},
        WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdDrawFade, front), SCRIPT_STAY);
    HN_FADE& fade = f.world->FrontFade;
    EXPECT_EQ(fade.start, 10);
    EXPECT_EQ(fade.current, 10);
    EXPECT_EQ(fade.target, 250);
    EXPECT_EQ(fade.frames, 4);
    EXPECT_EQ(fade.counter, 0);
    EXPECT_EQ(fade.color, 0xFFFF0000u);
    int steps = 0;
    // The loop steps the fade until Run stops returning STAY, capped at 10 so a fade that never
    // finishes fails the test instead of hanging. With 4 frames it takes exactly 4 steps.
    while (f.Run(CmdDrawFade, front) == SCRIPT_STAY && steps < 10) {
        fade.Step();
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(fade.current, 250);
    // The field fade, continuing from where the previous one stood.
    f.world->FieldFade.current = 77;
    // With parameter 3 at 1, the start comes from where the field fade currently stands (77)
    // instead of the 5 in the cell. Without a completion wait, the command returns NEXT.
    const KT_SCRIPT_LOGIC field = DrawFixture::Cell(kFade, {{1, Halves(0, 5)}, {2, Halves(0, 2)}, {3, 1}});
    EXPECT_EQ(f.Enter(CmdDrawFade, field), SCRIPT_NEXT);
    EXPECT_EQ(f.world->FieldFade.start, 77);
    EXPECT_EQ(f.world->FrontFade.current, 250);  // untouched
    // Negative frames: a wait for completion is over at once.
    const KT_SCRIPT_LOGIC negative = DrawFixture::Cell(kFade, {{2, Halves(0, -3)}}, WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdDrawFade, negative), SCRIPT_NEXT);
    // With WAIT_FRAMES and 1, the cell stays once and then moves on, whatever state the fade is
    // in. An unknown wait value such as 9 keeps it staying.
    EXPECT_EQ(f.Enter(CmdDrawFade, DrawFixture::Cell(kFade, {{2, Halves(0, 3)}}, WAIT_FRAMES, 1)),
              SCRIPT_STAY);
    EXPECT_EQ(f.Run(CmdDrawFade, DrawFixture::Cell(kFade, {}, WAIT_FRAMES, 1)), SCRIPT_NEXT);
    EXPECT_EQ(f.Enter(CmdDrawFade, DrawFixture::Cell(kFade, {}, 9)), SCRIPT_STAY);
}

TEST(HnCmdDraw, StopEndsWhatItsBytesName) {
    // Each byte of parameter 0 names one mover: byte 0 the colour fade, byte 1 the system colour
    // fade, byte 2 the effect transitions, and byte 3 the shake. Setting one byte must stop that
    // mover alone.
    for (int byte = 0; byte < 4; ++byte) {
        DrawFixture f;
        auto e = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::ASPECT);
        e->ENABLED = true;
        f.templ->Effects.push_back(std::move(e));
        f.Make();
        // All four movers are started with 10 frames, so each is still active when Stop runs.
        f.Enter(CmdDrawColor, DrawFixture::Cell(kColor, {{0, 1}, {4, 10}}));
        f.Enter(CmdDrawColor, DrawFixture::Cell(kColor, {{0, 1}, {4, 10}, {5, 1}}));
        f.Enter(CmdDrawEffect, DrawFixture::Cell(kEffect, {{0, 3}, {2, 10}}));
        f.Enter(CmdDrawShake, DrawFixture::Cell(kShake, {{0, 5}, {2, 10}}));
        f.Movers();
        const int32_t shakeX = f.world->ShakeX;
        EXPECT_EQ(f.Enter(CmdDrawStop, DrawFixture::Cell(kDrawStop, {{0, 1 << (8 * byte)}})), SCRIPT_NEXT);
        const HN_SCRIPT& s = f.o->Script;
        EXPECT_EQ(s.ColorFade.Active == 0, byte == 0);
        EXPECT_EQ(s.SystemColorFade.Active == 0, byte == 1);
        // Slot 3 is the ASPECT effect's transition, created by the kind 3 command above.
        EXPECT_EQ(s.EffectTransition[3]->Active == 0, byte == 2);
        EXPECT_EQ(s.Shake.Active == 0, byte == 3);
        EXPECT_EQ(f.world->ShakeX, shakeX);  // the last shake offset stays
    }
    // PARAM001's low byte freezes both fades where they stand.
    DrawFixture f;
    f.Make();
    // The field fade runs from 0 to 200 and the front fade from 0 to 100, both over 10 frames.
    // After 5 steps they stand at 100 and 50.
    f.Enter(CmdDrawFade, DrawFixture::Cell(kFade, {{1, Halves(0, 0)}, {2, Halves(200, 10)}}));
    f.Enter(CmdDrawFade, DrawFixture::Cell(kFade, {{1, Halves(1, 0)}, {2, Halves(100, 10)}}));
    for (int i = 0; i < 5; ++i) {
        f.world->FieldFade.Step();
        f.world->FrontFade.Step();
    }
    f.Enter(CmdDrawStop, DrawFixture::Cell(kDrawStop, {{1, 0x100}}));  // only the high byte: nothing
    EXPECT_EQ(f.world->FieldFade.target, 200);
    f.Enter(CmdDrawStop, DrawFixture::Cell(kDrawStop, {{1, 1}}));
    // A frozen fade has start, current and target equal, with counter and frames both set to 1, so
    // further steps leave it where it stopped.
    for (HN_FADE* fade : {&f.world->FieldFade, &f.world->FrontFade}) {
        EXPECT_EQ(fade->start, fade->current);
        EXPECT_EQ(fade->target, fade->current);
        EXPECT_EQ(fade->counter, 1);
        EXPECT_EQ(fade->frames, 1);
    }
    EXPECT_EQ(f.world->FieldFade.current, 100);
    EXPECT_EQ(f.world->FrontFade.current, 50);
}

// Instant commands follow rule I and movers rule C when run by the interpreter: a DRAW cell, then a
// parked cell the task is counted arriving at.
TEST(HnCmdDraw, WaitRulesThroughTheInterpreter) {
    // Each case pairs a DRAW cell with the step on which task 0 reaches the parked cell. A value
    // of 0 means it arrives during the first Run, and -1 means a wait the interpreter never
    // finishes.
    struct Case {
        const char* name;
        KT_SCRIPT_LOGIC cell;
        int arrives;  // the step the task reaches the next cell, -1 never
    };
    // The colour fade over 3 frames arrives on step 3. The shake over 2 frames also arrives on
    // step 3, because a shake is still active on the step after its count runs out, as in
    // ShakeDecaysToZeroAndEnds.
    const Case cases[] = {
        {"method, none", DrawFixture::Cell(kMethod, {}, WAIT_NONE), 0},
        {"method, until done", DrawFixture::Cell(kMethod, {}, WAIT_COMPLETED), 0},
        {"method, 2 frames", DrawFixture::Cell(kMethod, {}, WAIT_FRAMES, 2), 2},
        {"method, unknown wait", DrawFixture::Cell(kMethod, {}, 3), -1},
        {"stop, negative frames", DrawFixture::Cell(kDrawStop, {}, WAIT_FRAMES, -5), 0},
        {"colour, until done", DrawFixture::Cell(kColor, {{0, 1}, {4, 3}}, WAIT_COMPLETED), 3},
        {"colour, none", DrawFixture::Cell(kColor, {{0, 1}, {4, 3}}, WAIT_NONE), 0},
        {"colour, unknown wait", DrawFixture::Cell(kColor, {{0, 1}, {4, 3}}, 4), -1},
        {"shake, until done", DrawFixture::Cell(kShake, {{0, 1}, {2, 2}}, WAIT_COMPLETED), 3},
        {"pattern, 1 frame", DrawFixture::Cell(kPattern, {{2, 1}}, WAIT_FRAMES, 1), 1},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        KT_SCRIPT* s = f.ColumnScript(2);
        KT_SCRIPT_SHEET& sheet = s->Sheet[0];
        sheet.Cells[0] = c.cell;
        sheet.Cells[1] = DrawFixture::Cell(kMethod, {}, 3);  // parks the task
        // The gates are rebuilt after the cells are edited, and before the object is spawned with
        // the script.
        s->RebuildGates();
        HN_OBJECT* r = f.world->SpawnObject(f.templ, s);
        ASSERT_NE(r, nullptr);
        int arrived = -1;
        // The script runs up to 8 times, and the first step on which task 0's row Y is 1 is
        // recorded. The loop stops early once the task has arrived.
        for (int step = 0; step < 8 && arrived < 0; ++step) {
            r->Script.Run();
            if (r->Script.Tasks[0].Y == 1) arrived = step;
        }
        EXPECT_EQ(arrived, c.arrives) << c.name;
    }
}

}  // namespace
