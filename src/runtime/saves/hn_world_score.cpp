// The world's call sites into the score table.
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"

void HN_WORLD::ScoreSetDefaults() {
    Score->SetDefaults();
}

void HN_WORLD::ScoreLoad() {
    Score->Load();
}
