// The world's call sites into physics. Each does what is right while the subsystem is absent.
#include <box2d/box2d.h>

#include "project/kt_project.h"
#include "runtime/world/hn_world.h"

// The world step itself is the core's; bodies land with the physics subsystem.
void HN_WORLD::StepPhysics() {
    if (Project == nullptr || !Project->BOX2DUSE || !PhysicsWorld || !PhysicsWorld->B2) return;
    PhysicsWorld->B2->Step(0.016666668f, Project->VELOCITYIT, Project->POSITIONIT);
}
