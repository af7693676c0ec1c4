/*
 * Keeps a model record's file names, textures, clips and transform, and reads and writes them as
 * base keys plus TEX:n and ANIM:n children. A reference count means only the first Acquire queues
 * the two data files and acquires the textures, and only the last Release frees them. IsReady
 * polls the two load requests and then each texture. Build builds the textures through Assets.
 */
#include "project/kt_model.h"

#include <algorithm>
#include <cstdio>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_write_trace.h"

KT_MODEL::KT_MODEL() : KT_MNG(KT_KIND_MODEL, KT_KIND_MODEL) {}

KT_MODEL::~KT_MODEL() {
    Clear();
    ASSERT(pKtmaHandle == NULL);
    ASSERT(pKtmdHandle == NULL);
}

// Each texture is cleared before the list drops it; RefCount returns to 0 whatever references were
// outstanding.
void KT_MODEL::Clear() {
    MaData.reset();
    MdData.reset();
    for (auto& t : Textures) t->Clear();
    Textures.clear();
    Anims.clear();
    RefCount = 0;
    MaSize = 0;
    MdSize = 0;
    pKtmaHandle = nullptr;
    pKtmdHandle = nullptr;
    DAEFILE.clear();
    KTMAFILE.clear();
    KTMDFILE.clear();
    TRS = {0, 0, 0, 0, 0, 0, 1, 1, 1};
}

// Clearing first keeps a second Read from adding to the lists of the first.
void KT_MODEL::Read(KT_NODE& node) {
    Clear();
    KT_MNG::Read(node);
    DAEFILE = node.ReadString("DAEFILE", "");
    KTMAFILE = node.ReadString("KTMAFILE", "");
    KTMDFILE = node.ReadString("KTMDFILE", "");
    char key[16];
    for (int32_t i = 0; i < TRS_COUNT; ++i) {
        // Keys run from TRS00 to TRS08. TRS06 to TRS08 are the scale, which a missing key sets to
        // 0, not 1.
        std::snprintf(key, sizeof key, "TRS%02d", i);
        TRS[i] = node.ReadFloat(key, 0.0f);
    }
    const int32_t texCount = KtCappedCount(node.ReadInt("TEXNUM", 0), "KT_MODEL TEXNUM");
    const int32_t animCount = KtCappedCount(node.ReadInt("ANIMNUM", 0), "KT_MODEL ANIMNUM");
    for (int32_t i = 0; i < texCount; ++i) {
        auto t = std::make_unique<KT_TEXTURE>();
        // Set before Read, so the texture's Read starts from this color key.
        t->COLORKEY = 0xFF000000u;
        t->Read(*node.FindIndexedChild("TEX", i));
        Textures.push_back(std::move(t));
    }
    for (int32_t i = 0; i < animCount; ++i) {
        KT_NODE& c = *node.FindIndexedChild("ANIM", i);
        Anims.push_back({c.ReadInt("START", 0), c.ReadInt("LENGTH", 0), c.ReadInt("LOOP", 0)});
    }
}

void KT_MODEL::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteString(node, "DAEFILE", DAEFILE);
    KtWriteString(node, "KTMAFILE", KTMAFILE);
    KtWriteString(node, "KTMDFILE", KTMDFILE);
    char key[16];
    for (int32_t i = 0; i < TRS_COUNT; ++i) {
        std::snprintf(key, sizeof key, "TRS%02d", i);
        KtWriteFloat(node, key, TRS[i]);
    }
    KtWriteInt(node, "TEXNUM", static_cast<int32_t>(Textures.size()));
    KtWriteInt(node, "ANIMNUM", static_cast<int32_t>(Anims.size()));
    for (size_t i = 0; i < Textures.size(); ++i)
        Textures[i]->Write(*node.CreateIndexedChild("TEX", static_cast<int32_t>(i)));
    for (size_t i = 0; i < Anims.size(); ++i) {
        KT_NODE& c = *node.CreateIndexedChild("ANIM", static_cast<int32_t>(i));
        KtWriteInt(c, "START", Anims[i].START);
        KtWriteInt(c, "LENGTH", Anims[i].LENGTH);
        KtWriteInt(c, "LOOP", Anims[i].LOOP);
    }
}

void KT_MODEL::CollectFiles(std::vector<std::string>& files) const {
    if (!KTMAFILE.empty()) files.push_back(KTMAFILE);
    if (!KTMDFILE.empty()) files.push_back(KTMDFILE);
    for (const auto& t : Textures) files.push_back(t->IMAGENAME);
}

void KT_MODEL::Acquire() {
    // Without both names the call returns without counting, so a later Release meets RefCount 0
    // and does nothing.
    if (KTMAFILE.empty() || KTMDFILE.empty()) return;
    // Example: the first call loads and sets RefCount to 1; a second call only raises it to 2.
    if (RefCount > 0) {
        ++RefCount;
        return;
    }
    KT_PACK& pack = Pack();
    MaData.reset();
    MdData.reset();
    MaSize = std::max(pack.GetSize(KTMAFILE), 0);
    MdSize = std::max(pack.GetSize(KTMDFILE), 0);
    MaRequest = pack.Load(KTMAFILE, &MaData);
    MdRequest = pack.Load(KTMDFILE, &MdData);
    for (auto& t : Textures) t->Acquire(pack);
    ++RefCount;
}

void KT_MODEL::Release() {
    if (RefCount <= 0) return;
    // Example: from 2 the count drops to 1 and nothing is freed; from 1 it drops to 0, and the
    // buffers and textures go.
    if (--RefCount > 0) return;
    MaData.reset();
    MdData.reset();
    for (auto& t : Textures) t->Release();
}

bool KT_MODEL::IsReady() {
    KT_PACK& pack = Pack();
    // The checks run in order and stop at the first request or texture still loading.
    if (!pack.IsDone(MaRequest)) return false;
    MaRequest = -1;
    if (!pack.IsDone(MdRequest)) return false;
    MdRequest = -1;
    for (auto& t : Textures)
        if (!t->IsReady(pack)) return false;
    return true;
}

void KT_MODEL::Build() {
    for (auto& t : Textures) t->Build(Assets());
}
