// The character's call sites into subsystems that are not part of the core yet: the script interpreter
// (reached through the world's script host), the draw effects, the joints, the physics bodies and the
// video state. Each does what is right while its subsystem is absent: no script runs, no effect, joint
// or body exists.
#include "runtime/hn_object.h"
#include "runtime/hn_world.h"

bool HnRunScript(HN_OBJECT& object) {
    HN_SCRIPT_HOST* host = object.pWorld != nullptr ? object.pWorld->ScriptHost : nullptr;
    return host != nullptr && host->Run(object);
}
bool HnUpdateEffect(HN_OBJECT&, int32_t) {
    return false;
}
void HnUpdateJoints(HN_OBJECT&, float, float) {}
bool HnJointPlace(const HN_OBJECT&, int32_t, float&, float&, int32_t&) {
    return false;
}
void HnBodyPreSync(HN_OBJECT&) {}
void HnBodyPostSync(HN_OBJECT&) {}
bool HnBodyDrives(const HN_OBJECT&) {
    return false;
}
// Nothing can create effects, joints, bodies or video states yet; their subsystems delete them here.
void HnReleaseOwnedParts(HN_OBJECT& object) {
    object.Effects.Reset();
    object.pJoints = nullptr;
    object.pBody = nullptr;
    object.pVideo = nullptr;
}
void HnCreateSpawnParts(HN_OBJECT&) {}
