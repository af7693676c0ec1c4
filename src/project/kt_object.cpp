/*
 * Moves a game object record to and from a node tree and passes the asset life cycle on to the
 * records it uses. File-local helpers handle reference lists (a count key plus numbered entry
 * keys), joints and collision shapes. Read clears the lists, turns the older single-shape keys
 * into a first shape, builds effects by their INDEX, and remaps old text sources when VER is 1 or
 * less. Link resolves every reference through pProject. Acquire, Release, IsReady and Build each
 * visit the font, the sprites and the model in that order, guarded against cycles.
 */
#include "project/kt_object.h"

#include <algorithm>
#include <cstdio>

#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// Appends to out, so Read relies on Clear having emptied it. With no count key the list stays as
// it is; otherwise the capped count gives the entries. For example, "SPRGUID%04d" with i 3 reads
// SPRGUID0003, and a missing entry gives id 0.
void ReadRefList(KT_NODE& node, const char* countKey, const char* entryFormat, std::vector<KT_REF>& out) {
    if (!node.HasKey(countKey)) return;
    const int32_t count = KtCappedCount(node.ReadInt(countKey, 0), countKey);
    char key[32];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, entryFormat, i);
        out.emplace_back(node.ReadInt(key, 0));
    }
}

// The count is written even when zero, so ReadRefList finds the key on the next read.
void WriteRefList(KT_NODE& node, const char* countKey, const char* entryFormat,
                  const std::vector<KT_REF>& refs) {
    KtWriteInt(node, countKey, static_cast<int32_t>(refs.size()));
    char key[32];
    for (size_t i = 0; i < refs.size(); ++i) {
        std::snprintf(key, sizeof key, entryFormat, static_cast<int>(i));
        KtWriteInt(node, key, refs[i].GUID);
    }
}

// Missing keys give 0; OBJECTGUID holds only the id until Link resolves it.
void ReadJoint(KT_NODE& c, KT_OBJECT_JOINT& j) {
    j.MINANGLE = c.ReadInt("MINANGLE", 0);
    j.MAXANGLE = c.ReadInt("MAXANGLE", 0);
    j.MAXDELTA = c.ReadInt("MAXDELTA", 0);
    j.MINDIS = c.ReadInt("MINDIS", 0);
    j.MAXDIS = c.ReadInt("MAXDIS", 0);
    j.PTNNO = c.ReadInt("PTNNO", 0);
    j.TRACESPAN = c.ReadInt("TRACESPAN", 0);
    j.OBJECTGUID = KT_REF(c.ReadInt("OBJECTGUID", 0));
}

void WriteJoint(KT_NODE& c, const KT_OBJECT_JOINT& j) {
    KtWriteInt(c, "MINANGLE", j.MINANGLE);
    KtWriteInt(c, "MAXANGLE", j.MAXANGLE);
    KtWriteInt(c, "MAXDELTA", j.MAXDELTA);
    KtWriteInt(c, "MINDIS", j.MINDIS);
    KtWriteInt(c, "MAXDIS", j.MAXDIS);
    KtWriteInt(c, "PTNNO", j.PTNNO);
    KtWriteInt(c, "TRACESPAN", j.TRACESPAN);
    KtWriteInt(c, "OBJECTGUID", j.OBJECTGUID.GUID);
}

// NUM is clamped to 0..MAX_POINTS, so -3 becomes 0. Every point slot is read regardless of NUM, so
// slots past NUM survive a round trip.
void ReadShape(KT_NODE& c, KT_OBJECT_SHAPE& s) {
    s.TYPE = c.ReadInt("TYPE", 0);
    s.X = c.ReadInt("X", 0);
    s.Y = c.ReadInt("Y", 0);
    s.ANGLE = c.ReadInt("ANGLE", 0);
    s.NUM = std::clamp(c.ReadInt("NUM", 0), 0, KT_OBJECT_SHAPE::MAX_POINTS);
    char key[8];
    for (int32_t n = 0; n < KT_OBJECT_SHAPE::MAX_POINTS; ++n) {
        std::snprintf(key, sizeof key, "SX%d", n);
        s.SX[n] = c.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "SY%d", n);
        s.SY[n] = c.ReadInt(key, 0);
    }
}

// Writes every point slot, matching ReadShape.
void WriteShape(KT_NODE& c, const KT_OBJECT_SHAPE& s) {
    KtWriteInt(c, "TYPE", s.TYPE);
    KtWriteInt(c, "X", s.X);
    KtWriteInt(c, "Y", s.Y);
    KtWriteInt(c, "ANGLE", s.ANGLE);
    KtWriteInt(c, "NUM", s.NUM);
    char key[8];
    for (int32_t n = 0; n < KT_OBJECT_SHAPE::MAX_POINTS; ++n) {
        std::snprintf(key, sizeof key, "SX%d", n);
        KtWriteInt(c, key, s.SX[n]);
        std::snprintf(key, sizeof key, "SY%d", n);
        KtWriteInt(c, key, s.SY[n]);
    }
}

}  // namespace

KT_OBJECT::KT_OBJECT() : KT_MNG(KT_KIND_OBJECT, KT_KIND_OBJECT) {}

KT_OBJECT::~KT_OBJECT() = default;

// Empties the lists and resets the references, ATTRIB and WalkDepth; the other scalars are left
// for Read to overwrite from their keys.
void KT_OBJECT::Clear() {
    Sprites.clear();
    Scripts.clear();
    Shapes.clear();
    Born.Joints.clear();
    Effects.clear();
    ATTRIB = 0;
    FONTGUID = KT_REF();
    SHOPLAYOUT = KT_REF();
    MODEL3D = KT_REF();
    WalkDepth = 0;
}

void KT_OBJECT::Read(KT_NODE& node) {
    Clear();
    KT_MNG::Read(node);
    // A tree without VER counts as version 1 and gets the text-source remap at the end.
    const int32_t ver = node.ReadInt("VER", 1);

    // ATTRIB is read as an int and kept as its bit pattern in a uint32_t; Write casts it back.
    ATTRIB = static_cast<uint32_t>(node.ReadInt("ATTRIB", 0));
    MAINKIND = node.ReadInt("KIND", 0);
    EFFGAUGE = node.ReadInt("EFFGAUGE", 0);
    WALLHIT = node.ReadInt("WALLHIT", 0);
    // The casts keep only 16 bits; for example, a stored 65537 becomes 1.
    KINDATK = static_cast<uint16_t>(node.ReadInt("KINDATK", 0));
    KINDDEF = static_cast<uint16_t>(node.ReadInt("KINDDEF", 0));
    KINDPRIO = static_cast<uint16_t>(node.ReadInt("KINDPRIO", 0));
    STRENABLED = node.ReadBool("STRENABLED", false);
    STRCENTER = node.ReadBool("STRCENTER", false);
    FONTGUID = KT_REF(node.ReadInt("FONTGUID", 0));
    STRING = node.ReadString("STRING", "");
    char key[32];
    for (int32_t i = 0; i < STR_COUNT; ++i) {
        std::snprintf(key, sizeof key, "STRWORK%d", i);
        STRWORK[i] = node.ReadInt(key, 0);
    }
    for (int32_t i = 0; i < STR_COUNT; ++i) {
        std::snprintf(key, sizeof key, "STROPT%d", i);
        STROPT[i] = node.ReadInt(key, 0);
    }
    ASPILSPAN = node.ReadInt("ASPILSPAN", 0);
    ASPILRANGE0 = node.ReadInt("ASPILRANGE0", 0);
    ASPILRANGE1 = node.ReadInt("ASPILRANGE1", 0);
    ASPILSPEED = node.ReadInt("ASPILSPEED", 6);
    ASPILIGNORE = node.ReadBool("ASPILIGNORE", false);
    ITEMGAUGE = node.ReadInt("ITEMGAUGE", 0);
    // The clamp runs after reading: 0 becomes 1, 25 becomes 20, and a missing key keeps 6.
    ASPILSPEED = std::clamp(ASPILSPEED, 1, 20);
    SHOPEXEC = node.ReadBool("SHOPEXEC", false);
    SHOPLAYOUT = KT_REF(node.ReadInt("SHOPLAYOUT", 0));
    ENABLE3D = node.ReadBool("ENABLE3D", false);
    MODEL3D = KT_REF(node.ReadInt("MODEL3D", 0));
    ENABLEBLUR = node.ReadBool("ENABLEBLUR", false);
    ENABLEMOV = node.ReadBool("ENABLEMOV", false);
    MOVPAUSE = node.ReadBool("MOVPAUSE", false);
    MOVLOOP = node.ReadBool("MOVLOOP", false);
    MOVFILE = node.ReadString("MOVFILE", "");
    B2_ENABLE = node.ReadBool("B2_ENABLE", false);
    B2_PHYSICS = node.ReadBool("B2_PHYSICS", false);
    B2_BULLET = node.ReadBool("B2_BULLET", false);
    B2_FIXEDROT = node.ReadBool("B2_FIXEDROT", false);
    B2_GROUP = node.ReadInt("B2_GROUP", 0);
    // Missing collision keys take non-zero defaults here, unlike most keys: mask 0xFFFF, category
    // 1, rigid 2, density and gravity 1, friction and restitution 0.5.
    B2_MASK = node.ReadInt("B2_MASK", 0xFFFF);
    B2_CATE = node.ReadInt("B2_CATE", 1);
    B2_RIGID = node.ReadInt("B2_RIGID", 2);
    B2_DENSITY = node.ReadFloat("B2_DENSITY", 1.0f);
    B2_FRICTION = node.ReadFloat("B2_FRICTION", 0.5f);
    B2_RESTITUTION = node.ReadFloat("B2_RESTITUTION", 0.5f);
    B2_GRAVITY = node.ReadFloat("B2_GRAVITY", 1.0f);

    // The older single-shape form comes before the listed shapes.
    const bool hasOldShape = node.HasKey("B2_SHAPE");
    const int32_t oldShape = node.ReadInt("B2_SHAPE", -2);
    const int32_t oldSizeX = node.ReadInt("B2_SIZE_X", 32);
    const int32_t oldSizeY = node.ReadInt("B2_SIZE_Y", 32);
    // The old shape counts only when B2_ENABLE is set and the B2_SHAPE key exists. It becomes the
    // first shape, ahead of the listed ones, with missing sizes at 32. Write stores it only as an
    // entry of the listed shapes.
    if (B2_ENABLE && hasOldShape) {
        KT_OBJECT_SHAPE s;
        s.TYPE = oldShape;
        s.SX[0] = oldSizeX;
        s.SY[0] = oldSizeY;
        Shapes.push_back(s);
    }

    for (int32_t i = 0; i < PARAM_COUNT; ++i) {
        // Keys are PARAM00, PARAM01 and so on; the ITEM keys below use the same two-digit
        // numbering.
        std::snprintf(key, sizeof key, "PARAM%02d", i);
        PARAM[i] = node.ReadInt(key, 0);
    }
    for (int32_t i = 0; i < ITEM_COUNT; ++i) {
        std::snprintf(key, sizeof key, "ITEM_ENABLED%02d", i);
        ITEM_ENABLED[i] = node.ReadBool(key, false);
        std::snprintf(key, sizeof key, "ITEM_PARAM%02d", i);
        ITEM_PARAM[i] = node.ReadInt(key, 0);
    }
    ReadRefList(node, "SPRGUIDNUM", "SPRGUID%04d", Sprites);
    ReadRefList(node, "SCTGUIDNUM", "SCTGUID%04d", Scripts);

    KT_NODE& born = *node.FindChild("BORN");
    Born.CONTROL = born.ReadInt("CONTROL", 0);
    Born.DRAWTYPE = born.ReadInt("DRAWTYPE", 0);
    Born.TARGET = born.ReadInt("TARGET", 0);
    Born.CHILDID = born.ReadInt("CHILDID", 0);
    // The joint count is capped, the vector is sized first, and each JOINT:n child is read into
    // its slot.
    const int32_t jointCount = KtCappedCount(born.ReadInt("JOINTNUM", 0), "KT_OBJECT JOINTNUM");
    Born.Joints.resize(static_cast<size_t>(jointCount));
    for (int32_t i = 0; i < jointCount; ++i) ReadJoint(*born.FindIndexedChild("JOINT", i), Born.Joints[i]);

    // Both divisions are clamped to 0..MAX_EFFDIV. They are then copied into every effect after
    // its own Read, so these values win over any the effect reads.
    EFFDIVX = std::clamp(node.ReadInt("EFFDIVX", 0), 0, MAX_EFFDIV);
    EFFDIVY = std::clamp(node.ReadInt("EFFDIVY", 0), 0, MAX_EFFDIV);

    const int32_t effCount = KtCappedCount(node.ReadInt("EFFECTNUM", 0), "KT_OBJECT EFFECTNUM");
    for (int32_t i = 0; i < effCount; ++i) {
        KT_NODE& c = *node.FindIndexedChild("EFFECT", i);
        // Create picks the effect class by INDEX. When it gives null the child is skipped, so
        // fewer effects than EFFECTNUM can result, and Write then numbers the rest from 0.
        std::unique_ptr<KT_OBJECT_EFF> eff = KT_OBJECT_EFF::Create(c.ReadInt("INDEX", 0));
        if (!eff) continue;
        eff->Read(c);
        eff->DIVX = EFFDIVX;
        eff->DIVY = EFFDIVY;
        Effects.push_back(std::move(eff));
    }

    // Listed shapes follow any shape made from the old keys.
    const int32_t shapeCount = KtCappedCount(node.ReadInt("B2_SHAPENUM", 0), "KT_OBJECT B2_SHAPENUM");
    for (int32_t i = 0; i < shapeCount; ++i) {
        KT_OBJECT_SHAPE s;
        ReadShape(*node.FindIndexedChild("B2_SHAPE", i), s);
        Shapes.push_back(s);
    }

    // The work-variable and global-flag text sources moved from 16/17 to 64/65.
    if (ver <= 1) {
        // Only stored version 1 or less is remapped; for example, STRWORK 16, 3, 17 becomes 64, 3,
        // 65.
        for (int32_t& w : STRWORK) {
            if (w == 16)
                w = 64;
            else if (w == 17)
                w = 65;
        }
    }
}

void KT_OBJECT::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    // The current VERSION is written, so a reread does not remap STRWORK again.
    KtWriteInt(node, "VER", VERSION);
    KtWriteInt(node, "ATTRIB", static_cast<int32_t>(ATTRIB));
    KtWriteInt(node, "KIND", MAINKIND);
    KtWriteInt(node, "EFFGAUGE", EFFGAUGE);
    KtWriteInt(node, "WALLHIT", WALLHIT);
    KtWriteInt(node, "KINDATK", KINDATK);
    KtWriteInt(node, "KINDDEF", KINDDEF);
    KtWriteInt(node, "KINDPRIO", KINDPRIO);
    KtWriteBool(node, "STRENABLED", STRENABLED);
    KtWriteBool(node, "STRCENTER", STRCENTER);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
    KtWriteString(node, "STRING", STRING);
    char key[32];
    for (int32_t i = 0; i < STR_COUNT; ++i) {
        std::snprintf(key, sizeof key, "STRWORK%d", i);
        KtWriteInt(node, key, STRWORK[i]);
    }
    for (int32_t i = 0; i < STR_COUNT; ++i) {
        std::snprintf(key, sizeof key, "STROPT%d", i);
        KtWriteInt(node, key, STROPT[i]);
    }
    KtWriteInt(node, "ASPILSPAN", ASPILSPAN);
    KtWriteInt(node, "ASPILRANGE0", ASPILRANGE0);
    KtWriteInt(node, "ASPILRANGE1", ASPILRANGE1);
    KtWriteInt(node, "ASPILSPEED", ASPILSPEED);
    KtWriteBool(node, "ASPILIGNORE", ASPILIGNORE);
    KtWriteInt(node, "ITEMGAUGE", ITEMGAUGE);
    KtWriteBool(node, "SHOPEXEC", SHOPEXEC);
    KtWriteInt(node, "SHOPLAYOUT", SHOPLAYOUT.GUID);
    KtWriteBool(node, "ENABLE3D", ENABLE3D);
    KtWriteInt(node, "MODEL3D", MODEL3D.GUID);
    KtWriteBool(node, "ENABLEBLUR", ENABLEBLUR);
    KtWriteBool(node, "ENABLEMOV", ENABLEMOV);
    KtWriteBool(node, "MOVPAUSE", MOVPAUSE);
    KtWriteBool(node, "MOVLOOP", MOVLOOP);
    KtWriteString(node, "MOVFILE", MOVFILE);
    KtWriteBool(node, "B2_ENABLE", B2_ENABLE);
    KtWriteBool(node, "B2_PHYSICS", B2_PHYSICS);
    KtWriteBool(node, "B2_BULLET", B2_BULLET);
    KtWriteBool(node, "B2_FIXEDROT", B2_FIXEDROT);
    KtWriteInt(node, "B2_GROUP", B2_GROUP);
    KtWriteInt(node, "B2_MASK", B2_MASK);
    KtWriteInt(node, "B2_CATE", B2_CATE);
    KtWriteInt(node, "B2_RIGID", B2_RIGID);
    KtWriteFloat(node, "B2_DENSITY", B2_DENSITY);
    KtWriteFloat(node, "B2_FRICTION", B2_FRICTION);
    KtWriteFloat(node, "B2_RESTITUTION", B2_RESTITUTION);
    KtWriteFloat(node, "B2_GRAVITY", B2_GRAVITY);
    for (int32_t i = 0; i < PARAM_COUNT; ++i) {
        std::snprintf(key, sizeof key, "PARAM%02d", i);
        KtWriteInt(node, key, PARAM[i]);
    }
    for (int32_t i = 0; i < ITEM_COUNT; ++i) {
        std::snprintf(key, sizeof key, "ITEM_ENABLED%02d", i);
        KtWriteBool(node, key, ITEM_ENABLED[i]);
        std::snprintf(key, sizeof key, "ITEM_PARAM%02d", i);
        KtWriteInt(node, key, ITEM_PARAM[i]);
    }
    WriteRefList(node, "SPRGUIDNUM", "SPRGUID%04d", Sprites);
    WriteRefList(node, "SCTGUIDNUM", "SCTGUID%04d", Scripts);

    KT_NODE& born = *node.CreateChild("BORN");
    KtWriteInt(born, "CONTROL", Born.CONTROL);
    KtWriteInt(born, "DRAWTYPE", Born.DRAWTYPE);
    KtWriteInt(born, "TARGET", Born.TARGET);
    KtWriteInt(born, "CHILDID", Born.CHILDID);
    // Each list writes its count next to its indexed children; Read takes only as many children as
    // the count gives.
    KtWriteInt(born, "JOINTNUM", static_cast<int32_t>(Born.Joints.size()));
    for (size_t i = 0; i < Born.Joints.size(); ++i)
        WriteJoint(*born.CreateIndexedChild("JOINT", static_cast<int32_t>(i)), Born.Joints[i]);

    // The divisions are stored once on the object; Read hands them to every effect.
    KtWriteInt(node, "EFFDIVX", EFFDIVX);
    KtWriteInt(node, "EFFDIVY", EFFDIVY);
    KtWriteInt(node, "EFFECTNUM", static_cast<int32_t>(Effects.size()));
    for (size_t i = 0; i < Effects.size(); ++i)
        Effects[i]->Write(*node.CreateIndexedChild("EFFECT", static_cast<int32_t>(i)));
    KtWriteInt(node, "B2_SHAPENUM", static_cast<int32_t>(Shapes.size()));
    for (size_t i = 0; i < Shapes.size(); ++i)
        WriteShape(*node.CreateIndexedChild("B2_SHAPE", static_cast<int32_t>(i)), Shapes[i]);
}

void KT_OBJECT::Link() {
    // Without a project the references stay unresolved.
    if (pProject == nullptr) return;
    for (KT_REF& r : Sprites) r.Link(*pProject);
    for (KT_REF& r : Scripts) r.Link(*pProject);
    for (KT_OBJECT_JOINT& j : Born.Joints) j.OBJECTGUID.Link(*pProject);
    FONTGUID.Link(*pProject);
    SHOPLAYOUT.Link(*pProject);
    MODEL3D.Link(*pProject);
}

void KT_OBJECT::CollectFiles(std::vector<std::string>& files) const {
    // Only MOVFILE is reported, and only when it is set.
    if (!MOVFILE.empty()) files.push_back(MOVFILE);
}

// Passes Acquire to the font, each sprite and the model only; scripts, the shop layout and joint
// objects are not acquired. A reference with no record (Raw null) is skipped, and a second entry
// through a cycle returns at once.
void KT_OBJECT::Acquire() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = FONTGUID.Raw()) r->Acquire();
    for (KT_REF& s : Sprites)
        if (KT_MNG* r = s.Raw()) r->Acquire();
    if (KT_MNG* r = MODEL3D.Raw()) r->Acquire();
}

// Mirrors Acquire, one Release per dependency, under the same guard.
void KT_OBJECT::Release() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = FONTGUID.Raw()) r->Release();
    for (KT_REF& s : Sprites)
        if (KT_MNG* r = s.Raw()) r->Release();
    if (KT_MNG* r = MODEL3D.Raw()) r->Release();
}

bool KT_OBJECT::IsReady() {
    PASS_GUARD guard(*this);
    // A record already on the way counts as ready, so a cycle cannot hold the wait open. Otherwise
    // the first dependency that is not ready gives false.
    if (!guard.Entered()) return true;
    if (KT_MNG* r = FONTGUID.Raw(); r != nullptr && !r->IsReady()) return false;
    for (KT_REF& s : Sprites)
        if (KT_MNG* r = s.Raw(); r != nullptr && !r->IsReady()) return false;
    if (KT_MNG* r = MODEL3D.Raw(); r != nullptr && !r->IsReady()) return false;
    return true;
}

void KT_OBJECT::Build() {
    // Builds in the same order Acquire used.
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = FONTGUID.Raw()) r->Build();
    for (KT_REF& s : Sprites)
        if (KT_MNG* r = s.Raw()) r->Build();
    if (KT_MNG* r = MODEL3D.Raw()) r->Build();
}
