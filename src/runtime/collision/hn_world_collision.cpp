// The world's collision pass of one step (hn_collision.h): characters, grazes, then the background.
#include "runtime/collision/hn_collision.h"
#include "runtime/world/hn_world.h"

void HN_WORLD::Collide() {
    HN_PASS_LISTS lists;
    lists.Build(*this);
    HnCollideCharacters(*this, lists);
    HnCollideGrazes(*this, lists);
    HnCollideBackground(*this);
}
