// The character's call sites into its owned parts: the script interpreter (reached through the world's
// script host), the draw effects, the joints, the physics bodies and the video state. Draw effects
// (hn_object_eff.h), joint chains (hn_joint.h), physics bodies (hn_body.h) and the video state are made at
// spawn and freed at release here.
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "runtime/object/hn_body.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/object/hn_video.h"
#include "runtime/world/hn_world.h"

bool HnRunScript(HN_OBJECT& object) {
    HN_SCRIPT_HOST* host = object.pWorld != nullptr ? object.pWorld->ScriptHost : nullptr;
    return host != nullptr && host->Run(object);
}
void HnStartScriptTask(HN_OBJECT& object, int32_t task, bool keepPosition) {
    HN_SCRIPT_HOST* host = object.pWorld != nullptr ? object.pWorld->ScriptHost : nullptr;
    if (host != nullptr && object.pScriptRecord != nullptr) host->StartTask(object, task, keepPosition);
}
bool HnUpdateEffect(HN_OBJECT& object, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= object.Effects.size()) return false;
    HN_OBJECT_EFF& effect = *object.Effects[static_cast<size_t>(index)];
    effect.Update();
    return effect.Enabled;
}
void HnUpdateJoints(HN_OBJECT& object, float tx, float ty) {
    if (object.pJoints != nullptr)
        object.pJoints->Update(object.World.angle, object.World.x, object.World.y, tx, ty);
}
bool HnJointPlace(const HN_OBJECT& parent, int32_t index, float& x, float& y, int32_t& angle) {
    return parent.pJoints != nullptr && parent.pJoints->Place(index, x, y, angle);
}
void HnBodyPreSync(HN_OBJECT& object) {
    if (object.pBody != nullptr) object.pBody->Sync();
}
void HnBodyPostSync(HN_OBJECT& object) {
    if (object.pBody != nullptr) object.pBody->SyncFromCharacter();
}
// Only a body that exists in a physics world can drive its character; without one the character moves
// by its own velocity.
bool HnBodyDrives(const HN_OBJECT& object) {
    return object.pBody != nullptr && object.pBody->HasBody() && object.pBody->DrivesCharacter();
}
void HnBodyShift(HN_OBJECT& object, float dx, float dy) {
    if (object.pBody != nullptr) object.pBody->Shift(dx, dy);
}
// The joint chain's entities are released as the character's children.
void HnReleaseOwnedParts(HN_OBJECT& object) {
    object.Effects.clear();
    delete object.pJoints;
    object.pJoints = nullptr;
    delete object.pBody;  // destroys the Box2D body
    object.pBody = nullptr;
    object.pVideo.reset();
}
void HnCreateSpawnParts(HN_OBJECT& object) {
    HN_WORLD* world = object.pWorld;
    const KT_OBJECT* t = object.pTemplate;
    HnCreateObjectEffects(object);
    object.pJoints = HN_JOINT::Create(object).release();  // owned; deleted by HnReleaseOwnedParts
    // Bodies are made in spawn order, which keeps the physics world's stepping deterministic.
    if (world != nullptr && t != nullptr && world->Project != nullptr && world->Project->BOX2DUSE &&
        t->B2_ENABLE)
        object.pBody = HN_BODY::Create(world, t, &object);
    if (t != nullptr && t->ENABLEMOV) object.pVideo = std::make_unique<HN_VIDEO>(HN_VIDEO{t->MOVLOOP});
}
