// Names shared by the sample game's content steps: the MAIN_FLAG bits and MAIN_KIND values of the
// character templates, and the script categories and commands the logic sheets use.
#pragma once

#include <cstdint>

#include "project/kt_script.h"

namespace sample {

// MAIN_FLAG bits.
inline constexpr uint32_t kCanAttack = 1u << 0, kCanDefend = 1u << 1, kSyncBackground = 1u << 2,
                          kTurnToMove = 1u << 3, kJoints = 1u << 4, kOutsideOfGame = 1u << 5,
                          kNoSelfDestruct = 1u << 7, kNoRender = 1u << 8, kReactToFlash = 1u << 13,
                          kControlPlayer = 1u << 10, kNoCoordinateSync = 1u << 17, kLifeGauge = 1u << 14,
                          kImportant = 1u << 21;
inline constexpr int32_t kControlPlayerBit = 10;
// MAIN_KIND values.
inline constexpr int32_t kAerialEnemy = 0, kGroundEnemy = 1, kEnemyBullet = 2, kPlayer = 4, kOption = 5,
                         kBomb = 8, kItem = 9, kAerialAttack = 10, kUserDefined = 12;

// Script categories.
inline constexpr int32_t kCtrl = KT_SCRIPT_CTRL, kMove = KT_SCRIPT_MOVE, kAttack = KT_SCRIPT_ATTACK,
                         kDraw = 6, kSound = 7, kBg = 8, kScore = 9, kVar = 10, kPhysics = 11;
// Commands by category (the command number within its category).
namespace ctrl {
inline constexpr int32_t Nop = 0, Destroy = 1, LoopIn = 2, LoopOut = 3, Conditions = 4, Flag = 5, TaskRun = 6,
                         TaskStop = 7, SendSig = 8, RecvSig = 9, ClearSig = 10, Menu = 11, Priority = 12,
                         Random = 13, Life = 14, Item = 15, Button = 16, Next = 17, Various = 18,
                         GameSpd = 19;
}
namespace move {
inline constexpr int32_t XY = 0, Polar = 1, Homing = 2, Scaling = 3, Rotate = 4, Speed = 5, Path = 6,
                         Stop = 7, PosCond = 8, Orbit = 9, JointFk = 10, PathSpd = 11;
}
namespace attack {
inline constexpr int32_t Shot = 0, Barrage = 1, Stop = 2, Child = 3, Flash = 4, Formation = 5;
}
namespace draw {
inline constexpr int32_t Sprite = 0, Pattern = 1, Color = 2, Method = 3, Effect = 4, Video = 5, Shake = 6,
                         Fade = 7, Stop = 8;
}
namespace sound {
inline constexpr int32_t Se = 0, Bgm = 1, Volume = 2;
}
namespace bg {
inline constexpr int32_t Speed = 0, Color = 1, Control = 2, Move = 3;
}
namespace score {
inline constexpr int32_t Set = 0, Add = 1, Conditions = 2;
}
namespace var {
inline constexpr int32_t System = 0, Local = 1, Math = 2, Conditions = 3, Clamp = 4, Random = 5;
}
namespace physics {
inline constexpr int32_t Gravity = 0, Params = 1, Force = 2, Impulse = 3, Torque = 4;
}
// Wait modes of a cell.
inline constexpr int32_t kNoWait = 0, kUntilDone = 1, kFrames = 2;
// Blend kinds of DRAW Method.
inline constexpr int32_t kBlendAlpha = 1, kBlendAdd = 2;

}  // namespace sample
