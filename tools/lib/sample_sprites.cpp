// Sample game: sprites over the generated art sheets (sample_art.cpp) and the bitmap fonts
// (sample_font.cpp), with their patterns, hit rectangles and animations.
#include <memory>

#include "project/kt_sprite.h"
#include "sample_art.h"
#include "sample_font.h"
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

// A row of `count` cells of w x h from (x, y) on, each with the same hit rectangles.
void AddRow(KT_SPRITE& sprite, int32_t count, float x, float y, float w, float h, KT_HITRECT attack,
            KT_HITRECT defence) {
    for (int32_t i = 0; i < count; ++i) {
        KT_SPRITE_PTN& ptn = AddPattern(sprite, 0, x + w * static_cast<float>(i), y, w, h);
        if (attack.w > 0) ptn.AttackRaw.Append(attack);
        if (defence.w > 0) ptn.DefenceRaw.Append(defence);
    }
}

void SetBank(KT_SPRITE& sprite, int32_t bank, const char* name, const SampleCanvas& art) {
    KT_TEXTURE& t = sprite.Banks[bank];
    t.IMAGENAME = name;
    t.SIZEX = static_cast<float>(art.Width());
    t.SIZEY = static_cast<float>(art.Height());
    t.COLORKEY = 0;  // the art is drawn on transparent ground
}

KT_SPRITE_ANIM& AddAnim(KT_SPRITE& sprite, int32_t loop, std::initializer_list<KT_SPRITE_FRAME> frames) {
    KT_SPRITE_ANIM& anim = sprite.Anims.emplace_back();
    anim.LOOP = loop;
    for (const KT_SPRITE_FRAME& f : frames) anim.Frames.Append(f);
    return anim;
}

KT_SPRITE& AddSprite(SampleGameBuilder& game, const char* title, const char* file, const SampleCanvas& art) {
    auto sprite = std::make_unique<KT_SPRITE>();
    sprite->TITLE = title;
    sprite->CATEGORY2 = 4;
    SetBank(*sprite, 0, file, art);
    game.AddFile(file, art.Png());
    return game.Add(std::move(sprite));
}

void AddFontSprite(SampleGameBuilder& game, const char* title, const char* file,
                   const SampleGlyphSheet& sheet) {
    KT_SPRITE& sprite = AddSprite(game, title, file, sheet.Canvas);
    AddGlyphPatterns(sprite, sheet, 0);
}

}  // namespace

void AddSampleSprites(SampleGameBuilder& game) {
    // The player's ship: level, banking left and right, each with two flame lengths; a small core the
    // bullets must touch and a wider area that picks items up and rams enemies.
    {
        KT_SPRITE& ship = AddSprite(game, "Ship", "image/ship.png", PaintShipSheet());
        AddRow(ship, 6, 0, 0, 32, 32, {-8, -8, 16, 16}, {-3, -3, 6, 6});
        AddAnim(ship, 0, {{1, 4}, {4, 4}});
        AddAnim(ship, 0, {{2, 4}, {5, 4}});
        AddAnim(ship, 0, {{3, 4}, {6, 4}});
    }
    // Small enemies: the saucer, the dart and the gunship, two frames each.
    {
        KT_SPRITE& enemies = AddSprite(game, "Enemies", "image/enemies.png", PaintEnemySheet());
        AddRow(enemies, 6, 0, 0, 32, 32, {-8, -8, 16, 16}, {-13, -11, 26, 22});
        AddAnim(enemies, 0, {{1, 10}, {2, 10}});
        AddAnim(enemies, 0, {{3, 4}, {4, 4}});
        AddAnim(enemies, 0, {{5, 12}, {6, 12}});
    }
    // The ground turret; its barrel flashes while it fires.
    {
        KT_SPRITE& turret = AddSprite(game, "Turret", "image/turret.png", PaintTurretSheet());
        AddRow(turret, 2, 0, 0, 32, 32, {0, 0, 0, 0}, {-12, -12, 24, 24});
        AddAnim(turret, 0, {{1, 40}, {2, 8}});
    }
    // The boss: its hull with the defence split into cells (so shots stop at its outline), and the links
    // of its chain.
    {
        KT_SPRITE& boss = AddSprite(game, "Boss", "image/boss.png", PaintBossSheet());
        boss.AutoDivide = true;
        KT_SPRITE_PTN& hull = AddPattern(boss, 0, 0, 0, 128, 96);
        hull.DefenceRaw.Append({-56, -40, 112, 48});
        hull.DefenceRaw.Append({-28, 8, 56, 32});
        hull.AttackRaw.Append({-40, -30, 80, 40});
        hull.UseDefList = true;
        AddRow(boss, 2, 0, 96, 32, 32, {-8, -8, 16, 16}, {0, 0, 0, 0});
        AddAnim(boss, 0, {{2, 10}, {3, 10}});
    }
    // Bullets of eight shapes and colours; the rice bullet is long, the others round.
    {
        KT_SPRITE& bullets = AddSprite(game, "Bullets", "image/bullets.png", PaintBulletSheet());
        AddRow(bullets, 8, 0, 0, 16, 16, {-3, -3, 6, 6}, {0, 0, 0, 0});
        bullets.Patterns[2].AttackRaw.Clear();
        bullets.Patterns[2].AttackRaw.Append({-2, -5, 4, 10});
        AddAnim(bullets, 0, {{1, 3}, {6, 3}});  // a red bullet that flickers orange
    }
    // The ship's shots: needle, laser and bomb spark.
    {
        KT_SPRITE& shots = AddSprite(game, "Shots", "image/shots.png", PaintShotSheet());
        AddRow(shots, 3, 0, 0, 16, 32, {-4, -14, 8, 28}, {0, 0, 0, 0});
        shots.Patterns[2].AttackRaw.Clear();
        shots.Patterns[2].AttackRaw.Append({-8, -8, 16, 16});
    }
    // The explosion plays once and stays on its last, faint frame.
    {
        KT_SPRITE& explosion = AddSprite(game, "Explosion", "image/explosion.png", PaintExplosionSheet());
        AddRow(explosion, 8, 0, 0, 48, 48, {0, 0, 0, 0}, {0, 0, 0, 0});
        AddAnim(explosion, 1, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}});
    }
    // Items (picked up by the ship's attack area against their defence area) and the option orb.
    {
        KT_SPRITE& items = AddSprite(game, "Items", "image/items.png", PaintItemSheet());
        AddRow(items, 5, 0, 0, 24, 24, {0, 0, 0, 0}, {-12, -12, 24, 24});
        AddRow(items, 2, 0, 24, 16, 16, {-4, -4, 8, 8}, {0, 0, 0, 0});
        AddAnim(items, 0, {{6, 6}, {7, 6}});
    }
    // The fonts: white for the HUD and the menus, gold for the title.
    AddFontSprite(game, "HUD Font Sprite", "image/font_hud.png",
                  MakeGlyphSheet(16, Rgba(255, 255, 255), Rgba(170, 210, 255), Rgba(0, 0, 20, 230)));
    AddFontSprite(game, "Title Font Sprite", "image/font_title.png",
                  MakeGlyphSheet(40, Rgba(255, 245, 160), Rgba(255, 120, 30), Rgba(40, 10, 0, 255)));
    AddFontSprite(game, "Score Font Sprite", "image/font_score.png",
                  MakeGlyphSheet(16, Rgba(255, 240, 140), Rgba(255, 190, 60), Rgba(30, 10, 0, 230)));
}
