#include "runtime/object/hn_body.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "data/debug.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr float kPx = HN_BODY::PIXELS_PER_METRE;
// Shape coordinates beyond this many pixels describe nothing a play field can hold; refusing them keeps
// every mass and extent far inside float range.
constexpr int32_t kMaxShapeCoord = 1 << 20;
// Box2D's own weld distance: points closer than this (or nearer to an edge's line) make a degenerate
// polygon that its mass and collision routines assert on.
constexpr float kMinDistance = 0.5f * b2_linearSlop;

bool Finite(float v) {
    return std::isfinite(v);
}

// A float from the template that must be finite and, for `nonNegative`, not below 0; else `fallback`.
float Sane(float v, float fallback, bool nonNegative) {
    if (!Finite(v) || (nonNegative && v < 0)) return fallback;
    return v;
}

// Radians to angle units, truncated. A spinning body's angle grows without bound, so the result wraps
// like a 32-bit counter instead of overflowing (identical to the plain conversion while it fits).
int32_t ToUnits(float radians) {
    const float u = radians * HN_BODY::RADIANS_TO_UNITS;
    if (!Finite(u)) return 0;
    const double t = std::fmod(std::trunc(static_cast<double>(u)), 4294967296.0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t)));
}

float ToRadians(int32_t units) {
    return static_cast<float>(units) * HN_BODY::UNITS_TO_RADIANS;
}

float Cross(const b2Vec2& a, const b2Vec2& b) {
    return a.x * b.y - a.y * b.x;
}

bool CoordOk(int32_t v) {
    return v >= -kMaxShapeCoord && v <= kMaxShapeCoord;
}

// The polygon of a shape: its points in the order given, turned by ANGLE and moved by (X, Y), in metres.
// False (with the reason) when the points do not make a convex polygon Box2D can take. Points wound
// the other way round describe the same polygon and are taken in reverse order.
bool PolygonPoints(const KT_OBJECT_SHAPE& s, b2Vec2* out, int32_t& count, std::string* why) {
    count = s.NUM;
    if (count < 3 || count > b2_maxPolygonVertices) {
        if (why) *why = "polygon point count outside 3-" + std::to_string(b2_maxPolygonVertices);
        return false;
    }
    const b2Rot rot(static_cast<float>(s.ANGLE) * HN_BODY::DEGREES_TO_RADIANS);
    const b2Vec2 centre(static_cast<float>(s.X) / kPx, static_cast<float>(s.Y) / kPx);
    for (int32_t i = 0; i < count; ++i) {
        if (!CoordOk(s.SX[i]) || !CoordOk(s.SY[i])) {
            if (why) *why = "polygon point out of range";
            return false;
        }
        const b2Vec2 p(static_cast<float>(s.SX[i]) / kPx, static_cast<float>(s.SY[i]) / kPx);
        out[i] = b2Mul(rot, p) + centre;
    }
    double area2 = 0;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2& a = out[i];
        const b2Vec2& b = out[(i + 1) % count];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (area2 < 0)
        for (int32_t i = 0, j = count - 1; i < j; ++i, --j) std::swap(out[i], out[j]);
    // Strictly convex: every other point lies clearly inside every edge (no repeated or collinear points).
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 a = out[i];
        const b2Vec2 e = out[(i + 1) % count] - a;
        const float len = e.Length();
        if (len < kMinDistance) {
            if (why) *why = "polygon has repeated points";
            return false;
        }
        for (int32_t j = 0; j < count; ++j) {
            if (j == i || j == (i + 1) % count) continue;
            if (Cross(e, out[j] - a) / len < kMinDistance) {
                if (why) *why = "polygon is not convex or has collinear points";
                return false;
            }
        }
    }
    if (std::fabs(area2) * 0.5 <= b2_epsilon) {
        if (why) *why = "polygon area too small";
        return false;
    }
    return true;
}

// Fills the polygon directly from its points (no hull, nothing dropped): edge normals, centroid of the
// triangles (origin, v[i], v[i + 1]) and Box2D's polygon radius.
void FillPolygon(b2PolygonShape& shape, const b2Vec2* points, int32_t count) {
    shape.m_count = count;
    for (int32_t i = 0; i < count; ++i) shape.m_vertices[i] = points[i];
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 e = points[(i + 1) % count] - points[i];
        b2Vec2 n(e.y, -e.x);
        const float len = n.Length();
        if (len >= 1.1920929e-7f) n *= 1.0f / len;
        shape.m_normals[i] = n;
    }
    b2Vec2 c(0, 0);
    float area = 0;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % count];
        const float ai = (a.x * b.y - b.x * a.y) * 0.5f;
        area += ai;
        c += ai * (a + b);
    }
    shape.m_centroid = area != 0 ? (1.0f / (3.0f * area)) * c : b2Vec2(0, 0);
    shape.m_radius = b2_polygonRadius;
}

// The mass sums Box2D keeps while fixtures are added to a dynamic body, tracked in double so a fixture
// that would leave the body without a positive rotational inertia in float (an assertion inside Box2D)
// is refused before it is added.
struct MASS_GUARD {
    bool active = false;  // dynamic body that rotates
    double mass = 0, cx = 0, cy = 0, inertia = 0;

    bool Accepts(const b2Shape& shape, float density) const {
        if (!active || density <= 0) return true;
        b2MassData md;
        shape.ComputeMass(&md, density);
        if (!Finite(md.mass) || !Finite(md.I) || !Finite(md.center.x) || !Finite(md.center.y)) return false;
        const double m = mass + md.mass;
        const double i = inertia + md.I;
        if (m <= 0 || i <= 0 || m > 1e30 || i > 1e30) return false;
        const double x = (cx + static_cast<double>(md.mass) * md.center.x) / m;
        const double y = (cy + static_cast<double>(md.mass) * md.center.y) / m;
        // Box2D subtracts m * |centre|^2 from the inertia about the origin in float; keep a wide margin.
        return i - m * (x * x + y * y) > i * 1e-4;
    }
    void Add(const b2Shape& shape, float density) {
        if (!active || density <= 0) return;
        b2MassData md;
        shape.ComputeMass(&md, density);
        mass += md.mass;
        cx += static_cast<double>(md.mass) * md.center.x;
        cy += static_cast<double>(md.mass) * md.center.y;
        inertia += md.I;
    }
};

}  // namespace

bool HN_BODY::ShapeIsUsable(const KT_OBJECT_SHAPE& s, std::string* why) {
    if (!CoordOk(s.X) || !CoordOk(s.Y)) {
        if (why) *why = "shape centre out of range";
        return false;
    }
    switch (s.TYPE) {
        case 0:
            if (s.SX[0] <= 0 || s.SY[0] <= 0 || !CoordOk(s.SX[0]) || !CoordOk(s.SY[0])) {
                if (why) *why = "box size not in 1-" + std::to_string(kMaxShapeCoord);
                return false;
            }
            return true;
        case 1:
            if (s.SX[0] <= 0 || !CoordOk(s.SX[0])) {
                if (why) *why = "circle radius not in 1-" + std::to_string(kMaxShapeCoord);
                return false;
            }
            return true;
        case 2: {
            b2Vec2 points[b2_maxPolygonVertices];
            int32_t count = 0;
            return PolygonPoints(s, points, count, why);
        }
        default:
            if (why) *why = "unknown shape type " + std::to_string(s.TYPE);
            return false;
    }
}

HN_BODY* HN_BODY::Create(HN_WORLD* world, const KT_OBJECT* tmpl, HN_OBJECT* owner) {
    std::unique_ptr<HN_BODY> b(new HN_BODY());
    b->world_ = world;
    b->template_ = tmpl;
    b->owner_ = owner;
    b->drives_ = tmpl != nullptr && tmpl->B2_PHYSICS;
    if (world == nullptr || tmpl == nullptr || !world->PhysicsWorld || !world->PhysicsWorld->B2)
        return b.release();
    b2World* w = world->PhysicsWorld->B2.get();
    // Box2D refuses (asserts) new bodies while it steps; such a character simply gets none.
    if (w->IsLocked()) return b.release();

    b2BodyDef def;
    switch (tmpl->B2_RIGID) {
        case 0:
            def.type = b2_staticBody;
            break;
        case 1:
            def.type = b2_kinematicBody;
            break;
        default:  // 2, and any value that names no type: the record's default
            def.type = b2_dynamicBody;
            break;
    }
    def.position.Set(START_POSITION, START_POSITION);
    def.angle = 0;
    def.linearVelocity.SetZero();
    def.angularVelocity = 0;
    def.linearDamping = 0;
    def.angularDamping = 0;
    def.allowSleep = false;
    def.awake = true;
    def.fixedRotation = tmpl->B2_FIXEDROT;
    def.bullet = tmpl->B2_BULLET;
    def.enabled = true;
    def.gravityScale = Sane(tmpl->B2_GRAVITY, 1.0f, false);
    b->body_ = w->CreateBody(&def);
    if (b->body_ == nullptr) return b.release();
    b->b2World_ = w;

    b2FixtureDef fd;
    fd.friction = Sane(tmpl->B2_FRICTION, 0.5f, true);
    fd.restitution = Sane(tmpl->B2_RESTITUTION, 0.5f, false);
    fd.density = Sane(tmpl->B2_DENSITY, 1.0f, true);
    fd.isSensor = false;
    fd.filter.categoryBits = static_cast<uint16_t>(tmpl->B2_CATE);
    fd.filter.maskBits = static_cast<uint16_t>(tmpl->B2_MASK);
    fd.filter.groupIndex = static_cast<int16_t>(tmpl->B2_GROUP);

    MASS_GUARD guard;
    guard.active = def.type == b2_dynamicBody && !def.fixedRotation;
    int32_t index = 0;
    for (const KT_OBJECT_SHAPE& s : tmpl->Shapes) {
        std::string why;
        b2PolygonShape polygon;
        b2CircleShape circle;
        const b2Shape* shape = nullptr;
        if (ShapeIsUsable(s, &why)) {
            const float angle = static_cast<float>(s.ANGLE) * DEGREES_TO_RADIANS;
            const b2Vec2 centre(static_cast<float>(s.X) / kPx, static_cast<float>(s.Y) / kPx);
            if (s.TYPE == 0) {
                polygon.SetAsBox(static_cast<float>(s.SX[0]) * 0.5f / kPx,
                                 static_cast<float>(s.SY[0]) * 0.5f / kPx, centre, angle);
                shape = &polygon;
            } else if (s.TYPE == 1) {
                circle.m_radius = static_cast<float>(s.SX[0]) / kPx;
                circle.m_p = centre;
                shape = &circle;
            } else {
                b2Vec2 points[b2_maxPolygonVertices];
                int32_t count = 0;
                PolygonPoints(s, points, count, nullptr);
                FillPolygon(polygon, points, count);
                shape = &polygon;
            }
            if (!guard.Accepts(*shape, fd.density)) {
                why = "shape gives the body no usable mass";
                shape = nullptr;
            }
        }
        if (shape == nullptr) {
            DebugPrintf("physics: object %d shape %d skipped: %s\n", tmpl->GUID, index, why.c_str());
        } else {
            fd.shape = shape;
            guard.Add(*shape, fd.density);
            b2Fixture* f = b->body_->CreateFixture(&fd);
            if (f != nullptr) {
                b->lastFixture_ = f;
                ++b->fixtures_;
            }
        }
        ++index;
    }
    b->pending_ = true;
    return b.release();
}

HN_BODY::~HN_BODY() {
    // The body goes with its Box2D world when that was destroyed first; it cannot be removed while the
    // world steps (it then stays until the world goes).
    if (Alive() && !b2World_->IsLocked()) b2World_->DestroyBody(body_);
    body_ = nullptr;
    lastFixture_ = nullptr;
}

bool HN_BODY::Alive() const {
    return body_ != nullptr && world_ != nullptr && world_->PhysicsWorld &&
           world_->PhysicsWorld->B2.get() == b2World_;
}

void HN_BODY::Sync() {
    if (!Alive() || owner_ == nullptr) return;
    if (pending_) {
        if (drives_) {
            const HN_TRANSFORM& t = owner_->World;
            if (Finite(t.x) && Finite(t.y))
                body_->SetTransform(b2Vec2(t.x / kPx, t.y / kPx), ToRadians(t.angle));
        }
        pending_ = false;
        return;
    }
    const b2Vec2& p = body_->GetPosition();
    const b2Vec2& v = body_->GetLinearVelocity();
    owner_->Local.x = p.x * kPx;
    owner_->Local.y = p.y * kPx;
    owner_->Local.vx = v.x * kPx;
    owner_->Local.vy = v.y * kPx;
    owner_->Local.angle = ToUnits(body_->GetAngle());
}

void HN_BODY::SyncFromCharacter() {
    if (!Alive() || owner_ == nullptr) return;
    const HN_TRANSFORM& t = owner_->World;
    // A character somewhere undefined leaves its body where it was rather than poisoning Box2D.
    if (Finite(t.x) && Finite(t.y)) body_->SetTransform(b2Vec2(t.x / kPx, t.y / kPx), ToRadians(t.angle));
    if (Finite(t.vx) && Finite(t.vy)) body_->SetLinearVelocity(b2Vec2(t.vx / kPx, t.vy / kPx));
}

void HN_BODY::Shift(float dx, float dy) {
    if (!Alive() || !Finite(dx) || !Finite(dy)) return;
    // Moved from its origin: a body whose mass centre is off its origin keeps its place on the layer.
    const b2Vec2 p = body_->GetPosition() + b2Vec2(dx / kPx, dy / kPx);
    body_->SetTransform(p, body_->GetAngle());
}

void HN_BODY::SetParams(const HN_BODY_PARAMS& prm) {
    const uint32_t f = prm.Flags;
    if (Alive()) {
        // Material values Box2D cannot mix (negative or undefined) are refused; the others apply.
        const bool density = (f & HN_BODY_PARAMS::DENSITY) != 0 && Finite(prm.Density) && prm.Density >= 0;
        const bool friction =
            (f & HN_BODY_PARAMS::FRICTION) != 0 && Finite(prm.Friction) && prm.Friction >= 0;
        const bool restitution = (f & HN_BODY_PARAMS::RESTITUTION) != 0 && Finite(prm.Restitution);
        for (b2Fixture* x = body_->GetFixtureList(); x != nullptr; x = x->GetNext()) {
            if (density) x->SetDensity(prm.Density);
            if (friction) x->SetFriction(prm.Friction);
            if (restitution) x->SetRestitution(prm.Restitution);
        }
        // Box2D computes a body's mass from its fixtures' densities only when asked to.
        if (density) body_->ResetMassData();
        if ((f & HN_BODY_PARAMS::GRAVITY_SCALE) != 0 && Finite(prm.GravityScale))
            body_->SetGravityScale(prm.GravityScale);
        const uint32_t filterBits = HN_BODY_PARAMS::GROUP | HN_BODY_PARAMS::MASK | HN_BODY_PARAMS::CATEGORY;
        if ((f & filterBits) != 0)
            for (b2Fixture* x = body_->GetFixtureList(); x != nullptr; x = x->GetNext()) {
                b2Filter filter = x->GetFilterData();
                if ((f & HN_BODY_PARAMS::GROUP) != 0) filter.groupIndex = prm.Group;
                if ((f & HN_BODY_PARAMS::MASK) != 0) filter.maskBits = prm.Mask;
                if ((f & HN_BODY_PARAMS::CATEGORY) != 0) filter.categoryBits = prm.Category;
                x->SetFilterData(filter);  // refilters the fixture's contacts itself
            }
    }
    if ((f & HN_BODY_PARAMS::DRIVES) != 0) drives_ = prm.DrivesCharacter != 0;
}

void HN_BODY::ApplyForce(float pointX, float pointY, float fx, float fy) {
    if (!Alive() || body_->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX) || !Finite(pointY) || !Finite(fx) || !Finite(fy)) return;
    body_->SetAwake(true);
    body_->ApplyForce(b2Vec2(fx, fy), body_->GetPosition() + b2Vec2(pointX / kPx, pointY / kPx), true);
}

void HN_BODY::ApplyLinearImpulse(float pointX, float pointY, float ix, float iy) {
    if (!Alive() || body_->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX) || !Finite(pointY) || !Finite(ix) || !Finite(iy)) return;
    body_->SetAwake(true);
    body_->ApplyLinearImpulse(b2Vec2(ix, iy), body_->GetPosition() + b2Vec2(pointX / kPx, pointY / kPx),
                              true);
}

void HN_BODY::ApplyTorque(float torque) {
    if (!Alive() || body_->GetType() != b2_dynamicBody || !Finite(torque)) return;
    body_->SetAwake(true);
    body_->ApplyTorque(torque, true);
}

void HN_BODY::SetVelocity(float vx, float vy) {
    if (!Alive() || !Finite(vx) || !Finite(vy)) return;
    body_->SetLinearVelocity(b2Vec2(vx / kPx, vy / kPx));
}

void HnSetPhysicsGravity(HN_WORLD& world, float gx, float gy) {
    if (!world.PhysicsWorld || !world.PhysicsWorld->B2 || !Finite(gx) || !Finite(gy)) return;
    world.PhysicsWorld->GravityX = gx / kPx;
    world.PhysicsWorld->GravityY = gy / kPx;
    world.PhysicsWorld->B2->SetGravity(b2Vec2(gx / kPx, gy / kPx));
}
