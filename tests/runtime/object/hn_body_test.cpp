/*
 * Tests for HN_BODY, the Box2D body linked to a character. Each test starts a physics stage
 * through PhysicsFixture and spawns characters from templates whose B2_* fields set the body type,
 * the fixture material and filters, and the shapes. Pixels map to metres at 32 to 1, and angle
 * units to radians at 10430.378 to 1. When the character drives, the body is placed at the
 * character before each physics step, and HnBodyPreSync copies the body's state back before the
 * next script. When the body drives, the character's own velocity is ignored. The tests also cover
 * shape validation, SetParams flag selection, force commands and body lifetime through Kill,
 * FreeObject and stage ends.
 */
#include "runtime/object/hn_body.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/object/hn_object.h"
#include "runtime/runtime_test_util.h"

using tess::test::RuntimeFixture;

namespace {

// TYPE 0 is a box of SX[0] by SY[0] pixels centred at (X, Y) and turned by ANGLE.
KT_OBJECT_SHAPE Box(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0, int32_t angle = 0) {
    KT_OBJECT_SHAPE s;
    s.TYPE = 0;
    s.SX[0] = w;
    s.SY[0] = h;
    s.X = x;
    s.Y = y;
    s.ANGLE = angle;
    return s;
}

// TYPE 1 is a circle with radius SX[0].
KT_OBJECT_SHAPE Circle(int32_t r, int32_t x = 0, int32_t y = 0) {
    KT_OBJECT_SHAPE s;
    s.TYPE = 1;
    s.SX[0] = r;
    s.X = x;
    s.Y = y;
    return s;
}

// TYPE 2 is a polygon of NUM points. Only eight SX/SY slots are filled, so a NUM above eight
// claims points that were never set.
KT_OBJECT_SHAPE Polygon(std::vector<std::pair<int32_t, int32_t>> points) {
    KT_OBJECT_SHAPE s;
    s.TYPE = 2;
    s.NUM = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size() && i < 8; ++i) {
        s.SX[i] = points[i].first;
        s.SY[i] = points[i].second;
    }
    return s;
}

// Overrides the point count alone, to test counts that do not match the points given.
KT_OBJECT_SHAPE WithCount(KT_OBJECT_SHAPE s, int32_t num) {
    s.NUM = num;
    return s;
}

// A running game stage in a project that uses physics (gravity given in pixels per second squared).
struct PhysicsFixture : RuntimeFixture {
    // A gravity of 320 pixels per second squared is 10 metres per second squared. StartStage
    // creates the physics world, and game mode is set so that Tick runs the stage.
    explicit PhysicsFixture(float gravityY = 320.0f, bool box2d = true) {
        project->BOX2DUSE = box2d;
        project->GRAVITYX = 0;
        project->GRAVITYY = gravityY;
        project->VELOCITYIT = 8;
        project->POSITIONIT = 3;
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;
        world->SubState = 1;
    }
    // bodyDrives sets B2_PHYSICS, which the tests pair with DrivesCharacter() being true.
    KT_OBJECT* BodyTemplate(std::vector<KT_OBJECT_SHAPE> shapes = {Box(32, 32)}, bool bodyDrives = false) {
        KT_OBJECT* t = Template(MF_NO_SELF_DESTRUCT);
        t->B2_ENABLE = true;
        t->B2_PHYSICS = bodyDrives;
        t->Shapes = std::move(shapes);
        return t;
    }
    // Returns null when no physics world exists, such as before StartStage or after EndStage.
    b2World* B2() const { return world->PhysicsWorld ? world->PhysicsWorld->B2.get() : nullptr; }
};

std::vector<b2Fixture*> Fixtures(b2Body* body) {
    std::vector<b2Fixture*> out;
    // Prepending each fixture reverses Box2D's newest-first list.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) out.insert(out.begin(), f);
    return out;  // in creation order (Box2D keeps the newest first)
}

}  // namespace

// A body is expected only when both BOX2DUSE and B2_ENABLE are set. The Box2D body count is
// checked only when a physics world exists.
TEST(HnBody, CreatedOnlyWhenTheProjectUsesPhysicsAndTheTemplateAsks) {
    struct CASE {
        bool box2dUse, enable, expectBody;
    };
    for (const CASE c : {CASE{true, true, true}, CASE{false, true, false}, CASE{true, false, false},
                         CASE{false, false, false}}) {
        PhysicsFixture f(320.0f, c.box2dUse);
        KT_OBJECT* t = f.BodyTemplate();
        t->B2_ENABLE = c.enable;
        HN_OBJECT* o = f.Spawn(t, 100, 100);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->pBody != nullptr, c.expectBody) << c.box2dUse << c.enable;
        if (c.box2dUse) {
            EXPECT_EQ(f.B2()->GetBodyCount(), c.expectBody ? 1 : 0);
        }
        if (c.expectBody) {
            EXPECT_TRUE(o->pBody->HasBody());
            // A fresh body waits to be placed at its character on the next update.
            EXPECT_TRUE(o->pBody->PlacementPending());
        }
    }
}

TEST(HnBody, BodyDefinitionAndFixtureSettingsComeFromTheTemplate) {
    PhysicsFixture f;
    KT_OBJECT* t = f.BodyTemplate({Box(64, 32), Circle(16, 32, -16)});
    t->B2_RIGID = 1;
    t->B2_FIXEDROT = true;
    t->B2_BULLET = true;
    t->B2_GRAVITY = 0.25f;
    t->B2_DENSITY = 2.0f;
    t->B2_FRICTION = 0.75f;
    t->B2_RESTITUTION = 0.125f;
    // Only the low 16 bits are kept: 0x10004 becomes 0x0004, and mask 0x1FFF0 becomes 0xFFF0.
    t->B2_CATE = 0x10004;  // filter values are 16 bits wide
    t->B2_MASK = 0x1FFF0;
    t->B2_GROUP = -3;
    HN_OBJECT* o = f.Spawn(t, 0, 0);
    ASSERT_NE(o->pBody, nullptr);
    b2Body* b = o->pBody->Body();
    ASSERT_NE(b, nullptr);
    // B2_RIGID 1 selects a kinematic body.
    EXPECT_EQ(b->GetType(), b2_kinematicBody);
    // Before placement the body sits at (1000, 1000) metres with angle 0.
    EXPECT_EQ(b->GetPosition(), b2Vec2(1000, 1000));
    EXPECT_EQ(b->GetAngle(), 0.0f);
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_TRUE(b->IsBullet());
    EXPECT_FALSE(b->IsSleepingAllowed());
    EXPECT_TRUE(b->IsAwake());
    EXPECT_FLOAT_EQ(b->GetGravityScale(), 0.25f);

    const std::vector<b2Fixture*> fx = Fixtures(b);
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_EQ(o->pBody->FixtureCount(), 2);
    // LastFixture is the fixture made from the last shape, here the circle.
    EXPECT_EQ(o->pBody->LastFixture(), fx[1]);
    for (b2Fixture* x : fx) {
        EXPECT_FLOAT_EQ(x->GetDensity(), 2.0f);
        EXPECT_FLOAT_EQ(x->GetFriction(), 0.75f);
        EXPECT_FLOAT_EQ(x->GetRestitution(), 0.125f);
        EXPECT_FALSE(x->IsSensor());
        EXPECT_EQ(x->GetFilterData().categoryBits, 0x0004);
        EXPECT_EQ(x->GetFilterData().maskBits, 0xFFF0);
        EXPECT_EQ(x->GetFilterData().groupIndex, -3);
    }
    // A box 64 x 32 pixels has half-extents 1 and 0.5 metres.
    ASSERT_EQ(fx[0]->GetType(), b2Shape::e_polygon);
    // 64 by 32 pixels divided by 32 is 2 by 1 metres, giving half-extents of 1 and 0.5.
    const auto* box = static_cast<const b2PolygonShape*>(fx[0]->GetShape());
    ASSERT_EQ(box->m_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].x), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].y), 0.5f);
    }
    ASSERT_EQ(fx[1]->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(fx[1]->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    // Radius 16 pixels is 0.5 metres, and centre (32, -16) pixels is (1, -0.5) metres.
    EXPECT_EQ(circle->m_p, b2Vec2(1.0f, -0.5f));
}

TEST(HnBody, BodyTypeFromTheTemplateAndUnknownTypesAreDynamic) {
    // B2_RIGID values 0, 1 and 2 pick static, kinematic and dynamic bodies; any other value gives
    // a dynamic body.
    const std::pair<int32_t, b2BodyType> cases[] = {{0, b2_staticBody},
                                                    {1, b2_kinematicBody},
                                                    {2, b2_dynamicBody},
                                                    {7, b2_dynamicBody},
                                                    {-1, b2_dynamicBody}};
    for (const auto& [rigid, type] : cases) {
        PhysicsFixture f;
        KT_OBJECT* t = f.BodyTemplate();
        t->B2_RIGID = rigid;
        HN_OBJECT* o = f.Spawn(t, 0, 0);
        ASSERT_TRUE(o->pBody->HasBody());
        EXPECT_EQ(o->pBody->Body()->GetType(), type) << rigid;
    }
}

TEST(HnBody, PolygonIsFilledInTheGivenOrderAroundItsCentre) {
    PhysicsFixture f;
    // A triangle, clockwise on screen (y down), moved by (32, 64) and turned 90 degrees.
    KT_OBJECT_SHAPE s = Polygon({{0, 0}, {64, 0}, {0, 32}});
    // The points (0,0), (64,0) and (0,32) pixels are (0,0), (2,0) and (0,1) metres. Turning them
    // gives (0,0), (0,2) and (-1,0), and the offset is (1, 2) metres.
    s.X = 32;
    s.Y = 64;
    s.ANGLE = 90;
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({s}), 0, 0);
    ASSERT_EQ(o->pBody->FixtureCount(), 1);
    const auto* p = static_cast<const b2PolygonShape*>(o->pBody->LastFixture()->GetShape());
    ASSERT_EQ(p->m_count, 3);
    // (x, y) turned 90 degrees is (-y, x); then + (1, 2) metres.
    const b2Vec2 expect[] = {{1, 2}, {1, 4}, {0, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p->m_vertices[i].x, expect[i].x, 1e-5f) << i;
        EXPECT_NEAR(p->m_vertices[i].y, expect[i].y, 1e-5f) << i;
    }
    // Unit outward normals and the triangle's centroid.
    EXPECT_NEAR(p->m_normals[0].x, 1.0f, 1e-5f);
    // Normal 0 lies on the edge from (1,2) to (1,4), which faces +x. Normal 2 lies on the edge
    // from (0,2) to (1,2), which faces -y. The centroid is the mean of the vertices: ((1+1+0)/3,
    // (2+4+2)/3).
    EXPECT_NEAR(p->m_normals[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(p->m_normals[2].x, 0.0f, 1e-5f);
    EXPECT_NEAR(p->m_normals[2].y, -1.0f, 1e-5f);
    EXPECT_NEAR(p->m_centroid.x, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(p->m_centroid.y, 8.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p->m_radius, b2_polygonRadius);
    EXPECT_TRUE(p->Validate());
}

TEST(HnBody, ShapesBox2DCannotTakeGetNoFixture) {
    struct CASE {
        const char* name;
        KT_OBJECT_SHAPE shape;
        bool usable;
    };
    KT_OBJECT_SHAPE unknown = Box(32, 32);
    unknown.TYPE = 3;
    // 2^21 pixels is 65536 metres from the body's origin.
    KT_OBJECT_SHAPE farOff = Box(32, 32, 1 << 21, 0);
    // A polygon is refused when it has fewer than three or more than eight points, or a count that
    // does not match, or when it is collinear, repeats a point, is not convex or crosses itself.
    // Boxes and circles need positive, bounded sizes.
    const CASE cases[] = {
        {"box", Box(32, 16), true},
        {"box zero width", Box(0, 16), false},
        {"box negative height", Box(16, -16), false},
        {"box huge", Box(1 << 21, 16), false},
        {"box centre out of range", farOff, false},
        {"circle", Circle(8), true},
        {"circle zero radius", Circle(0), false},
        {"circle negative radius", Circle(-5), false},
        {"unknown type", unknown, false},
        {"square", Polygon({{0, 0}, {32, 0}, {32, 32}, {0, 32}}), true},
        {"square other winding", Polygon({{0, 0}, {0, 32}, {32, 32}, {32, 0}}), true},
        {"octagon", Polygon({{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}}),
         true},
        {"two points", Polygon({{0, 0}, {32, 0}}), false},
        {"no points", Polygon({}), false},
        {"nine points claimed", WithCount(Polygon({{0, 0}, {32, 0}, {32, 32}}), 9), false},
        {"negative count", WithCount(Polygon({{0, 0}, {32, 0}, {32, 32}}), -2), false},
        {"huge count", WithCount(Polygon({{0, 0}, {32, 0}, {32, 32}}), INT32_MAX), false},
        {"collinear", Polygon({{0, 0}, {16, 16}, {32, 32}}), false},
        {"collinear middle point", Polygon({{0, 0}, {16, 0}, {32, 0}, {32, 32}}), false},
        {"repeated point", Polygon({{0, 0}, {32, 0}, {32, 0}, {32, 32}}), false},
        {"all the same point", Polygon({{5, 5}, {5, 5}, {5, 5}}), false},
        {"not convex", Polygon({{0, 0}, {32, 0}, {8, 8}, {0, 32}}), false},
        {"self crossing", Polygon({{0, 0}, {32, 32}, {32, 0}, {0, 32}}), false},
    };
    for (const CASE& c : cases) {
        std::string why;
        // A refused shape must also fill the reason string.
        EXPECT_EQ(HN_BODY::ShapeIsUsable(c.shape, &why), c.usable) << c.name << ": " << why;
        if (!c.usable) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
        // Built into a dynamic body: an unusable shape is skipped, never handed to Box2D.
        PhysicsFixture f;
        // The leading Circle(4) always becomes a fixture, so the count shows whether c.shape was
        // added. The ticks check that the world still steps.
        HN_OBJECT* o = f.Spawn(f.BodyTemplate({Circle(4), c.shape}), 0, 0);
        ASSERT_TRUE(o->pBody->HasBody()) << c.name;
        EXPECT_EQ(o->pBody->FixtureCount(), c.usable ? 2 : 1) << c.name;
        for (int i = 0; i < 5; ++i) f.world->Tick();
    }
}

TEST(HnBody, OtherWindingIsTakenAsTheSamePolygon) {
    PhysicsFixture f;
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Polygon({{0, 0}, {0, 32}, {32, 32}, {32, 0}})}), 0, 0);
    ASSERT_EQ(o->pBody->FixtureCount(), 1);
    const auto* p = static_cast<const b2PolygonShape*>(o->pBody->LastFixture()->GetShape());
    // Either winding gives a valid polygon. The 1 by 1 metre square at density 1 has mass 1, with
    // its centre at (0.5, 0.5).
    EXPECT_TRUE(p->Validate());
    b2MassData md;
    p->ComputeMass(&md, 1.0f);
    EXPECT_NEAR(md.mass, 1.0f, 1e-5f);
    EXPECT_NEAR(md.center.x, 0.5f, 1e-5f);
    EXPECT_NEAR(md.center.y, 0.5f, 1e-5f);
}

TEST(HnBody, MaterialValuesThatAreNotNumbersFallBackToTheDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PhysicsFixture f;
    KT_OBJECT* t = f.BodyTemplate({Box(32, 32)});
    // NaN or infinite values, and negative ones, are replaced by the defaults: density 1, friction
    // 0.5, restitution 0.5 and gravity scale 1.
    t->B2_DENSITY = nan;
    t->B2_FRICTION = -1.0f;
    t->B2_RESTITUTION = inf;
    t->B2_GRAVITY = nan;
    HN_OBJECT* o = f.Spawn(t, 0, 0);
    b2Fixture* x = o->pBody->LastFixture();
    ASSERT_NE(x, nullptr);
    EXPECT_FLOAT_EQ(x->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(x->GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(x->GetRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(o->pBody->Body()->GetGravityScale(), 1.0f);
    // A negative density is refused the same way (Box2D would compute a negative mass).
    KT_OBJECT* t2 = f.BodyTemplate({Box(32, 32)});
    t2->B2_DENSITY = -4.0f;
    EXPECT_FLOAT_EQ(f.Spawn(t2, 0, 0)->pBody->LastFixture()->GetDensity(), 1.0f);
    for (int i = 0; i < 3; ++i) f.world->Tick();
}

TEST(HnBody, ShapesThatLeaveTheBodyNoRotationalInertiaAreRefused) {
    PhysicsFixture f;
    // A 1-pixel box far from the body's origin: its inertia about the origin cancels out in float.
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(1, 1, 1 << 20, 1 << 20)}), 0, 0);
    EXPECT_EQ(o->pBody->FixtureCount(), 0);
    // The same shape on a body that does not rotate (nothing to cancel) is kept.
    KT_OBJECT* fixed = f.BodyTemplate({Box(1, 1, 1 << 20, 1 << 20)});
    fixed->B2_FIXEDROT = true;
    EXPECT_EQ(f.Spawn(fixed, 0, 0)->pBody->FixtureCount(), 1);
    // Ordinary offsets are fine.
    EXPECT_EQ(
        f.Spawn(f.BodyTemplate({Box(16, 16, 200, -100), Circle(8, -64, 0)}), 0, 0)->pBody->FixtureCount(), 2);
    for (int i = 0; i < 3; ++i) f.world->Tick();
}

TEST(HnBody, CharacterDrivesItsBody) {
    PhysicsFixture f;
    // Update moves the character from x = 318 to 320 before the body is placed.
    HN_OBJECT* o = f.Spawn(f.BodyTemplate(), 318, 240);
    o->Local.vx = o->World.vx = 2;
    o->Local.angle = o->World.angle = 16384;
    ASSERT_TRUE(o->Update());
    // At (320, 240) moving 2 pixels per step: (10, 7.5) metres, 0.0625 metres per second.
    b2Body* b = o->pBody->Body();
    // 320 and 240 pixels are 10 and 7.5 metres, and 2 pixels divided by 32 is 0.0625. An angle of
    // 16384 units is a quarter turn, π/2.
    EXPECT_FALSE(o->pBody->PlacementPending());
    EXPECT_FLOAT_EQ(b->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(b->GetPosition().y, 7.5f);
    EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, 0.0625f);
    EXPECT_FLOAT_EQ(b->GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(b->GetAngle(), 1.5707964f, 1e-5f);
    // Before the next script the character takes what the physics step made of it.
    b->SetTransform(b2Vec2(5, 6), 0.5f);
    b->SetLinearVelocity(b2Vec2(0.5f, -0.25f));
    HnBodyPreSync(*o);
    EXPECT_FLOAT_EQ(o->Local.x, 160.0f);
    EXPECT_FLOAT_EQ(o->Local.y, 192.0f);
    EXPECT_FLOAT_EQ(o->Local.vx, 16.0f);
    EXPECT_FLOAT_EQ(o->Local.vy, -8.0f);
    EXPECT_EQ(o->Local.angle, static_cast<int32_t>(0.5f * 10430.378f));
}

TEST(HnBody, CharacterDrivingItsBodyKeepsMovingThroughTheWorldStep) {
    PhysicsFixture f(0.0f);
    HN_OBJECT* o = f.Spawn(f.BodyTemplate(), 100, 200);
    o->Local.vx = 3;
    for (int i = 0; i < 10; ++i) f.world->Tick();
    // Each step the body is put at the character and the physics step moves it by the velocity / 32
    // metres per second (0.05 pixels a step), which the character takes back before its next update.
    const float drift = 3.0f / 32.0f / 60.0f * 32.0f;
    EXPECT_NEAR(o->World.x, 130.0f + 9 * drift, 0.01f);
    EXPECT_NEAR(o->pBody->Body()->GetPosition().x * 32.0f, o->World.x + drift, 0.01f);
    EXPECT_NEAR(o->World.y, 200.0f, 1e-3f);
}

TEST(HnBody, GravityMovesADynamicBodyAndTheCharacterFollows) {
    PhysicsFixture f(320.0f);  // 10 metres per second squared
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(16, 16)}, true), 100, 50);
    // The body drives this character, so this velocity must not affect the body.
    o->Local.vx = 50;  // the body drives: the character's own velocity moves nothing
    ASSERT_TRUE(o->pBody->DrivesCharacter());
    EXPECT_TRUE(HnBodyDrives(*o));
    f.world->Tick();  // places the body at the character, then steps
    b2Body* b = o->pBody->Body();
    // Nothing acts along x, so the body keeps 100/32 metres. Gravity has already pulled it down
    // during the first tick.
    EXPECT_NEAR(b->GetPosition().x, 100.0f / 32.0f, 1e-5f);
    EXPECT_GT(b->GetPosition().y, 50.0f / 32.0f);
    float lastY = o->World.y;
    for (int i = 0; i < 30; ++i) {
        f.world->Tick();
        EXPECT_GT(o->World.y, lastY) << i;
        lastY = o->World.y;
    }
    // After 31 steps of 1/60 s: velocity 10 * 31 / 60 m/s; the character (synchronised before the last
    // step) shows the body's state of one step earlier.
    EXPECT_NEAR(o->Local.vy, 10.0f * 30 / 60 * 32, 0.5f);
    EXPECT_NEAR(o->World.x, 100.0f, 1e-3f);
    // World.y lags the body by the last step's displacement, which is the velocity times 1/60 s.
    EXPECT_NEAR(o->World.y, b->GetPosition().y * 32.0f - b->GetLinearVelocity().y * 32.0f / 60.0f, 0.05f);
}

TEST(HnBody, BackgroundShiftMovesTheBodyOfABodyDrivenCharacter) {
    PhysicsFixture f(0.0f);
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(16, 16, 64, 0)}, true), 64, 64);
    f.world->Tick();
    const b2Vec2 before = o->pBody->Body()->GetPosition();
    const float angle = o->pBody->Body()->GetAngle();
    // 16 and -32 pixels move the body 0.5 and -1 metres, and its angle stays the same.
    HnBodyShift(*o, 16, -32);
    EXPECT_FLOAT_EQ(o->pBody->Body()->GetPosition().x, before.x + 0.5f);
    EXPECT_FLOAT_EQ(o->pBody->Body()->GetPosition().y, before.y - 1.0f);
    EXPECT_EQ(o->pBody->Body()->GetAngle(), angle);
}

TEST(HnBody, SetParamsChangesOnlyWhatItsFlagsSelect) {
    PhysicsFixture f;
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(32, 32), Circle(8)}), 0, 0);
    HN_BODY& body = *o->pBody;
    const float mass = body.Body()->GetMass();

    HN_BODY_PARAMS p;
    // Only DRIVES is selected, so the density, friction, restitution and group given here must
    // leave the fixtures at their defaults.
    p.Flags = HN_BODY_PARAMS::DRIVES;
    p.DrivesCharacter = 1;
    p.Density = p.Friction = p.Restitution = 9;
    p.Group = 7;
    body.SetParams(p);
    EXPECT_TRUE(body.DrivesCharacter());
    for (b2Fixture* x : Fixtures(body.Body())) {
        EXPECT_FLOAT_EQ(x->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(x->GetFriction(), 0.5f);
        EXPECT_EQ(x->GetFilterData().groupIndex, 0);
    }

    p = HN_BODY_PARAMS{};
    // Category is not selected, even with the extra raw bit 1u << 4 set, so categoryBits keeps its
    // default of 1.
    p.Flags = HN_BODY_PARAMS::DENSITY | HN_BODY_PARAMS::FRICTION | HN_BODY_PARAMS::RESTITUTION |
              HN_BODY_PARAMS::GRAVITY_SCALE | HN_BODY_PARAMS::MASK | (1u << 4);
    p.Density = 3;
    p.Friction = 0.25f;
    p.Restitution = 0.75f;
    p.GravityScale = -1;
    p.Mask = 0x00F0;
    p.Category = 0x0100;  // not selected
    body.SetParams(p);
    EXPECT_TRUE(body.DrivesCharacter());
    EXPECT_FLOAT_EQ(body.Body()->GetGravityScale(), -1.0f);
    // SetParams recomputes the mass at once. Tripling every fixture's density triples the mass.
    EXPECT_FLOAT_EQ(body.Body()->GetMass(), 3.0f * mass);  // the mass follows the new densities at once
    for (b2Fixture* x : Fixtures(body.Body())) {
        EXPECT_FLOAT_EQ(x->GetDensity(), 3.0f);
        EXPECT_FLOAT_EQ(x->GetFriction(), 0.25f);
        EXPECT_FLOAT_EQ(x->GetRestitution(), 0.75f);
        EXPECT_EQ(x->GetFilterData().maskBits, 0x00F0);
        EXPECT_EQ(x->GetFilterData().categoryBits, 1);
    }

    // Values Box2D cannot mix are refused; the mode switch still applies.
    p = HN_BODY_PARAMS{};
    // NaN density, negative friction and infinite gravity scale are refused and leave the earlier
    // values in place. Category, group and DRIVES still apply, and the unselected mask stays
    // 0x00F0.
    p.Flags = HN_BODY_PARAMS::DENSITY | HN_BODY_PARAMS::FRICTION | HN_BODY_PARAMS::GRAVITY_SCALE |
              HN_BODY_PARAMS::CATEGORY | HN_BODY_PARAMS::GROUP | HN_BODY_PARAMS::DRIVES;
    p.Density = std::numeric_limits<float>::quiet_NaN();
    p.Friction = -2;
    p.GravityScale = std::numeric_limits<float>::infinity();
    p.Category = 0x8000;
    p.Group = -1;
    p.DrivesCharacter = 0;
    body.SetParams(p);
    EXPECT_FALSE(body.DrivesCharacter());
    EXPECT_FLOAT_EQ(body.Body()->GetGravityScale(), -1.0f);
    for (b2Fixture* x : Fixtures(body.Body())) {
        EXPECT_FLOAT_EQ(x->GetDensity(), 3.0f);
        EXPECT_FLOAT_EQ(x->GetFriction(), 0.25f);
        EXPECT_EQ(x->GetFilterData().categoryBits, 0x8000);
        EXPECT_EQ(x->GetFilterData().groupIndex, -1);
        EXPECT_EQ(x->GetFilterData().maskBits, 0x00F0);
    }
}

TEST(HnBody, ForcesImpulsesAndVelocityForTheCommands) {
    PhysicsFixture f(0.0f);
    // 32 by 32 pixels is 1 by 1 metre, and at density 1 the mass is 1 kg. The impulse arguments
    // are taken in newtons times seconds without scaling, so impulse (2, -1) gives a velocity of
    // (2, -1).
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(32, 32)}), 0, 0);  // 1 x 1 metre, density 1: mass 1
    HN_BODY& body = *o->pBody;
    body.ApplyLinearImpulse(0, 0, 2, -1);
    EXPECT_NEAR(body.Body()->GetLinearVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(body.Body()->GetLinearVelocity().y, -1.0f, 1e-5f);
    EXPECT_NEAR(body.Body()->GetAngularVelocity(), 0.0f, 1e-6f);
    // The point is in pixels, and 16 pixels is half a metre, so this impulse is applied off the
    // centre.
    body.ApplyLinearImpulse(0, 16, 1, 0);  // half a metre below the centre: turns it
    EXPECT_NE(body.Body()->GetAngularVelocity(), 0.0f);
    body.SetVelocity(64, 32);
    // SetVelocity takes pixels per second: (64, 32) divided by 32 is (2, 1).
    EXPECT_EQ(body.Body()->GetLinearVelocity(), b2Vec2(2, 1));
    // Force and torque act during the next step: dv = F dt / m, dw = T dt / I (I = 1/6 for the box).
    const float w0 = body.Body()->GetAngularVelocity();
    body.ApplyForce(0, 0, 60, 0);
    body.ApplyForce(0, 0, std::numeric_limits<float>::quiet_NaN(), 0);  // refused
    body.ApplyTorque(6);
    body.ApplyTorque(std::numeric_limits<float>::infinity());  // refused
    f.B2()->Step(1.0f / 60.0f, 8, 3);
    EXPECT_NEAR(body.Body()->GetLinearVelocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(body.Body()->GetAngularVelocity(), w0 + 0.6f, 1e-3f);

    // A static body takes none of them.
    KT_OBJECT* t = f.BodyTemplate();
    t->B2_RIGID = 0;
    HN_BODY& still = *f.Spawn(t, 0, 0)->pBody;
    still.ApplyLinearImpulse(0, 0, 5, 5);
    still.ApplyForce(0, 0, 5, 5);
    still.ApplyTorque(5);
    still.SetVelocity(32, 32);
    f.B2()->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(still.Body()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(still.Body()->GetAngularVelocity(), 0.0f);

    // Gravity is given in pixels per second squared: (64, -32) divided by 32 is (2, -1). A NaN
    // component is refused and the old gravity is kept.
    HnSetPhysicsGravity(*f.world, 64, -32);
    EXPECT_EQ(f.B2()->GetGravity(), b2Vec2(2, -1));
    HnSetPhysicsGravity(*f.world, std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(f.B2()->GetGravity(), b2Vec2(2, -1));
}

TEST(HnBody, ReleaseDestroysTheBody) {
    PhysicsFixture f;
    KT_OBJECT* t = f.BodyTemplate();
    HN_OBJECT* a = f.Spawn(t, 10, 10);
    HN_OBJECT* b = f.Spawn(t, 20, 10);
    ASSERT_EQ(f.B2()->GetBodyCount(), 2);
    // FreeObject destroys the body at once, but Kill only takes effect on the next Tick.
    f.world->FreeObject(a);
    EXPECT_EQ(f.B2()->GetBodyCount(), 1);
    EXPECT_EQ(f.B2()->GetBodyList(), b->pBody->Body());
    f.world->Kill(b);
    f.world->Tick();
    EXPECT_EQ(f.B2()->GetBodyCount(), 0);
}

TEST(HnBody, StageEndAndWorldEndWithLiveBodies) {
    {
        PhysicsFixture f;
        // Eight body-driven characters with two fixtures each are stepped, so the stage ends while
        // bodies are still in contact and moving.
        KT_OBJECT* t = f.BodyTemplate({Box(32, 32), Circle(8, 4, 4)}, true);
        for (int i = 0; i < 8; ++i) f.Spawn(t, 20.0f + static_cast<float>(40 * i), 100);
        for (int i = 0; i < 5; ++i) f.world->Tick();
        ASSERT_EQ(f.B2()->GetBodyCount(), 8);
        f.world->EndStage();  // the characters go before the physics world
        EXPECT_FALSE(f.world->PhysicsWorld);
        // A new stage starts with a new physics world, and a stage start over a running stage is safe.
        f.world->StartStage(f.stage, 0);
        f.Spawn(t, 50, 50);
        EXPECT_EQ(f.B2()->GetBodyCount(), 1);
        f.world->StartStage(f.stage, 0);
        EXPECT_EQ(f.B2()->GetBodyCount(), 0);
        f.Spawn(t, 50, 50);
    }  // the world is destroyed with a live body
    // This test passes if destroying the fixture with a live body does not crash.
    SUCCEED();
}

TEST(HnBody, WithoutAPhysicsWorldTheCharacterMovesOnItsOwn) {
    RuntimeFixture f;
    // Without a physics world pBody exists but has no Box2D body. The character then moves by its
    // own velocity: 10 + 2 = 12.
    f.project->BOX2DUSE = true;  // but no stage was started: no physics world
    KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    t->B2_ENABLE = true;
    t->B2_PHYSICS = true;
    t->Shapes = {Box(32, 32)};
    HN_OBJECT* o = f.Spawn(t, 10, 10);
    ASSERT_NE(o->pBody, nullptr);
    EXPECT_FALSE(o->pBody->HasBody());
    EXPECT_FALSE(HnBodyDrives(*o));
    o->Local.vx = 2;
    o->Update();
    EXPECT_FLOAT_EQ(o->World.x, 12.0f);
    f.world->FreeObject(o);
}

TEST(HnBody, AngleOfALongSpinningBodyWrapsInsteadOfOverflowing) {
    PhysicsFixture f;
    HN_OBJECT* o = f.Spawn(f.BodyTemplate({Box(32, 32)}, true), 0, 0);
    HnBodyPreSync(*o);  // placement
    o->pBody->Body()->SetTransform(b2Vec2(1, 1), 3.0e6f);
    HnBodyPreSync(*o);
    // 3.0e6 radians is about 3.1e10 units, which does not fit in int32. The expected value
    // truncates the units, then keeps their low 32 bits.
    const double units = std::trunc(static_cast<double>(3.0e6f * 10430.378f));
    EXPECT_EQ(o->Local.angle, static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(units))));
    o->pBody->Body()->SetTransform(b2Vec2(1, 1), -1.0f);
    HnBodyPreSync(*o);
    EXPECT_EQ(o->Local.angle, static_cast<int32_t>(-1.0f * 10430.378f));
}

// Two identical runs, each with six falling characters and a static floor, must give bit-identical
// positions and angles after 90 ticks.
TEST(HnBody, SameSpawnsGiveTheSameBodies) {
    auto run = [] {
        PhysicsFixture f;
        KT_OBJECT* t = f.BodyTemplate({Box(24, 24), Polygon({{-8, -8}, {8, -8}, {0, 8}})}, true);
        t->B2_FRICTION = 0.3f;
        std::vector<float> out;
        for (int i = 0; i < 6; ++i)
            f.Spawn(t, 100.0f + static_cast<float>(10 * i), 100.0f + static_cast<float>(12 * i));
        KT_OBJECT* floor = f.BodyTemplate({Box(384, 16)});
        floor->B2_RIGID = 0;
        f.Spawn(floor, 192, 300);
        for (int i = 0; i < 90; ++i) f.world->Tick();
        for (HN_OBJECT* o : f.world->Objects) {
            out.push_back(o->World.x);
            out.push_back(o->World.y);
            out.push_back(static_cast<float>(o->World.angle));
        }
        return out;
    };
    const std::vector<float> a = run(), b = run();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}
