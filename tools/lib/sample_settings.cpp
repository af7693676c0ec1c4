// Sample game: project settings, button definitions and the references to the records of later steps.
#include "project/kt_sound.h"
#include "project/kt_sprite.h"
#include "sample_game.h"
#include "sample_game_steps.h"

void AddSampleSettings(SampleGameBuilder& game) {
    KT_PROJECT& p = game.Project();
    p.PROJECTNAME = "Tessaroon Sample";
    p.TITLE = "Tessaroon Sample";
    p.SAVEFOLDER = "savedata";
    p.RANKINGDEFAULT = "NO ENTRY.";
    p.MAXNORMAL = 3000;
    p.MAXCRITICAL = 500;
    p.PLAYW = 384;
    p.PLAYH = 448;
    p.SCREENW = 640;
    p.SCREENH = 480;
    p.SCREENR = 0;
    p.VELOCITYIT = 6;
    p.POSITIONIT = 2;
    p.GRAVITYY = 9.8f;
    p.BOX2DUSE = true;  // the embers of explosions are physics bodies
    p.AUTODEMO = true;  // the title plays the demo files beside the game after AUTOSEC seconds
    p.AUTOSEC = 10;
    p.DEMOSEC = 30;
    p.VSYNC = true;
    p.FULLSCREEN = false;
    p.VOLBGM = 60;
    p.VOLSE = 70;
    p.SIZESCALE = 1;
    p.BTNNUM = 5;
    p.PARAM = {3, 2, 3};

    // Five buttons in use: shot, bomb, slow, pause and power-up; the rest stay defined but disabled.
    static const char* const kNames[5] = {"Shot", "Bomb", "Slow", "Pause", "Power-up"};
    // "ショット", "ボム", "低速", "ポーズ", "パワーアップ" in code page 932.
    static const char* const kNamesJa[5] = {"\x83\x56\x83\x87\x83\x62\x83\x67", "\x83\x7B\x83\x80",
                                            "\x92\xE1\x91\xAC", "\x83\x7C\x81\x5B\x83\x59",
                                            "\x83\x70\x83\x8F\x81\x5B\x83\x41\x83\x62\x83\x76"};
    for (int32_t i = 0; i < KT_BUTTON_COUNT; ++i) {
        KT_BUTTONDEF& b = p.Buttons[i];
        b = DefaultButtons()[i];
        if (i < 5) {
            b.BTN_FUNC_0 = kNames[i];
            b.BTN_FUNC_1 = kNamesJa[i];
        } else {
            b.Enabled = false;
        }
    }
    p.Buttons[3].Key = 0x50;  // P
    p.BUTTON = {4, 1, 2, 0, 1, 2};
}

void AddSampleReferences(SampleGameBuilder& game) {
    KT_PROJECT& p = game.Project();
    if (KT_MNG* pause = game.Find("Pause", KT_KIND_SOUND)) p.SEPAUSE = KT_REF(pause->GUID);
    if (KT_MNG* explode = game.Find("Explosion", KT_KIND_SOUND)) p.DEFSEEXP = KT_REF(explode->GUID);
    p.DEFSCRIPT = KT_REF(KT_GUID_SYSTEM_SCRIPT);
    p.MAINLAYOUT = KT_REF(KT_GUID_SYSTEM_LAYOUT);
    p.MAINLAYOUTV = KT_REF(KT_GUID_SYSTEM_LAYOUT);
    p.SYSTEMFONT = KT_REF(KT_GUID_SYSTEM_FONT);
    p.DEFSTAGE = KT_REF(KT_GUID_SYSTEM_STAGE);
    p.PreloadSprites.clear();
    for (const char* title : {"Ship", "Bullets", "Shots", "Explosion", "Items"})
        if (KT_MNG* sprite = game.Find(title, KT_KIND_SPRITE)) p.PreloadSprites.emplace_back(sprite->GUID);
}
