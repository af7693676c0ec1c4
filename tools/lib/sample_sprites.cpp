// Sample game: sprites with generated bank images, patterns, hit rectangles and animations.
#include <memory>

#include "project/kt_sprite.h"
#include "sample_assets.h"
#include "sample_game.h"
#include "sample_game_steps.h"

namespace {

KT_SPRITE_PTN& AddPattern(KT_SPRITE& sprite, int32_t bank, float x, float y, float w, float h) {
    KT_SPRITE_PTN& ptn = sprite.Patterns.emplace_back();
    ptn.BANK = bank;
    ptn.RX = x;
    ptn.RY = y;
    ptn.RW = w;
    ptn.RH = h;
    ptn.CX = w / 2;
    ptn.CY = h / 2;
    return ptn;
}

void SetBank(KT_SPRITE& sprite, int32_t bank, const char* name, float w, float h, uint32_t colorKey) {
    KT_TEXTURE& t = sprite.Banks[bank];
    t.IMAGENAME = name;
    t.SIZEX = w;
    t.SIZEY = h;
    t.COLORKEY = colorKey;
}

KT_SPRITE_ANIM& AddAnim(KT_SPRITE& sprite, int32_t loop, std::initializer_list<KT_SPRITE_FRAME> frames) {
    KT_SPRITE_ANIM& anim = sprite.Anims.emplace_back();
    anim.LOOP = loop;
    for (const KT_SPRITE_FRAME& f : frames) anim.Frames.Append(f);
    return anim;
}

std::unique_ptr<KT_SPRITE> NewSprite(const char* title) {
    auto sprite = std::make_unique<KT_SPRITE>();
    sprite->TITLE = title;
    sprite->CATEGORY2 = 4;
    return sprite;
}

}  // namespace

void AddSampleSprites(SampleGameBuilder& game) {
    // The player's ship: two frames of 32 x 32, a small attack core and a 20 x 12 body in six cells.
    {
        auto ship = NewSprite("Ship");
        SetBank(*ship, 0, "image/ship.png", 64, 32, 0);
        for (int32_t i = 0; i < 2; ++i) {
            KT_SPRITE_PTN& ptn = AddPattern(*ship, 0, 32.0f * i, 0, 32, 32);
            ptn.AttackRaw.Append({-2, -2, 4, 4});
            ptn.DefenceRaw.Append({-10, -6, 20, 12});
        }
        AddAnim(*ship, 0, {{1, 8}, {2, 8}});
        game.Add(std::move(ship));
        game.AddFile("image/ship.png", MakeFramedPng(64, 32, 0xFF804020u, 0xFFFFE0A0u));
    }
    // Bullets: a sheet of 16 x 16 balls on magenta, keyed out by the colour key.
    {
        auto bullets = NewSprite("Bullets");
        SetBank(*bullets, 0, "image/bullets.png", 64, 16, 0xFFFF00FFu);
        for (int32_t i = 0; i < 4; ++i) {
            KT_SPRITE_PTN& ptn = AddPattern(*bullets, 0, 16.0f * i, 0, 16, 16);
            ptn.AttackRaw.Append({-4, -4, 8, 8});
        }
        AddAnim(*bullets, 0, {{1, 4}, {2, 4}, {3, 4}, {4, 4}});
        game.Add(std::move(bullets));
        game.AddFile("image/bullets.png", MakeCellSheetPng(4, 1, 16, 0xFFFF00FFu, 0xFF40C0FFu));
    }
    // An enemy over two banks: a 48 x 48 body (defence in 8-pixel cells) and a 16 x 16 turret.
    {
        auto enemy = NewSprite("Enemy");
        enemy->AutoDivide = true;
        SetBank(*enemy, 0, "image/enemy_body.png", 48, 48, 0);
        SetBank(*enemy, 1, "image/enemy_turret.png", 16, 16, 0);
        KT_SPRITE_PTN& body = AddPattern(*enemy, 0, 0, 0, 48, 48);
        body.DefenceRaw.Append({-16, -16, 32, 32});
        body.AttackRaw.Append({-12, -12, 24, 24});
        body.UseDefList = true;
        AddPattern(*enemy, 1, 0, 0, 16, 16).DefenceRaw.Append({-8, -8, 16, 16});
        AddAnim(*enemy, 1, {{1, 30}});
        game.Add(std::move(enemy));
        game.AddFile("image/enemy_body.png", MakeFramedPng(48, 48, 0xFF203060u, 0xFF80A0FFu));
        game.AddFile("image/enemy_turret.png", MakeFramedPng(16, 16, 0xFF306020u, 0xFFA0FF80u));
    }
}
