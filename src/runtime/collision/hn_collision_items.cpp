// Items and pickups: a ship touching an item character collects it, and a destroyed character drops
// the item it carries.
#include "project/kt_object.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

void HnMarkDestroyed(HN_OBJECT& character) {
    character.MainFlag &= ~MF_CAN_DEFEND;
    character.State |= ST_DESTROYED;
    HnStartScriptTask(character, TASK_ON_DESTROYED);
}

HN_OBJECT* HnSpawnAt(HN_WORLD& world, const KT_OBJECT* templ, float x, float y) {
    HN_OBJECT* o = world.SpawnObject(templ, nullptr);
    if (o == nullptr) return nullptr;
    o->Local.x = x;
    o->Local.y = y;
    o->World = o->Local;
    return o;
}

HN_OBJECT* HnDropCarriedItem(HN_WORLD& world, const HN_OBJECT& character) {
    if (character.DestroyObject == nullptr) return nullptr;
    return HnSpawnAt(world, character.DestroyObject, character.World.x, character.World.y);
}

void HnPickUpItem(HN_WORLD& world, HN_OBJECT& ship, HN_OBJECT& item) {
    HN_PLAYER* player = HnPlayerOfShip(world, ship);
    if (player == nullptr || world.GameOverActive) return;
    // The item a script gave the character (CTRL Item) applies instead of the template's own effects.
    const KT_OBJECT* effects = item.pItem != nullptr ? item.pItem : item.pTemplate;
    const int32_t serial = item.Serial;
    if (effects != nullptr) player->ApplyItem(*effects, effects->ITEMGAUGE, true);
    // Applying an item may change the player's characters; the item is touched only while it lives.
    if (world.FindBySerial(serial) != &item) return;
    HnMarkDestroyed(item);
    if (item.pTemplate != nullptr && item.pTemplate->SHOPEXEC) {
        world.Frozen = 1;
        world.ShopFreeze = 1;
    }
}
