/*
 * Turns a record kind number into a newly constructed record object, one case per kind constant,
 * and the caller owns the result. Most kinds are default-constructed. Scroll, stage and script go
 * through their class's CreateNew, and layout's CreateNew also receives the project. Kinds with no
 * case give null.
 */
#include "project/kt_record_factory.h"

#include "project/kt_danmak.h"
#include "project/kt_effect.h"
#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_layout.h"
#include "project/kt_model.h"
#include "project/kt_music.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "project/kt_sound.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"

std::unique_ptr<KT_MNG> KtCreateRecord(int32_t kind, KT_PROJECT& project) {
    (void)project;
    switch (kind) {
        case KT_KIND_SPRITE:
            return std::make_unique<KT_SPRITE>();
        case KT_KIND_SOUND:
            return std::make_unique<KT_SOUND>();
        case KT_KIND_MUSIC:
            return std::make_unique<KT_MUSIC>();
        case KT_KIND_PLAYER:
            return std::make_unique<KT_PLAYER>();
        case KT_KIND_SCROLL:
            // CreateNew adds defaults that a newly created record needs beyond construction;
            // KT_SCRIPT's version, for instance, places sheet 0's gate at cell 0,0.
            return KT_SCROLL::CreateNew();
        case KT_KIND_STAGE:
            return KT_STAGE::CreateNew();
        case KT_KIND_EFFECT:
            return std::make_unique<KT_EFFECT>();
        case KT_KIND_DANMAK:
            return std::make_unique<KT_DANMAK>();
        case KT_KIND_SCRIPT:
            return KT_SCRIPT::CreateNew();
        case KT_KIND_OBJECT:
            return std::make_unique<KT_OBJECT>();
        case KT_KIND_GROUP:
            return std::make_unique<KT_GROUP>();
        case KT_KIND_FONT:
            return std::make_unique<KT_FONT>();
        case KT_KIND_LAYOUT:
            // Layout is the only kind here that is handed the project, for the values it takes
            // from it.
            return KT_LAYOUT::CreateNew(project);
        case KT_KIND_PATH:
            return std::make_unique<KT_PATH>();
        case KT_KIND_MODEL:
            return std::make_unique<KT_MODEL>();
        // Any number without a case, including 0 and negative kinds, gives null, which the caller
        // must check.
        default:
            return nullptr;
    }
}
