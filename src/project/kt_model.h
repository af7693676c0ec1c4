// The 3D model record (kind 15): the file names of a model made with the authoring tool (source scene,
// model data, animation data), its textures, its animation clips and a base transform. A character
// passes the asset life cycle on to its model, which loads its two data files and builds its textures;
// nothing in the player draws a model or reads the loaded data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_pack.h"
#include "project/kt_mng.h"
#include "project/kt_texture.h"

struct KT_MODEL_ANIM {
    int32_t START = 0;   // first frame
    int32_t LENGTH = 0;  // frame count
    int32_t LOOP = 0;
    bool operator==(const KT_MODEL_ANIM&) const = default;
};

class KT_MODEL : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_MODEL;
    static constexpr int32_t TRS_COUNT = 9;

    // The cleared state: no names, textures or clips, transform (0,0,0, 0,0,0, 1,1,1), no data.
    KT_MODEL();
    // Clear; asserts that the (never created) handles are none.
    ~KT_MODEL() override;

    // Frees the data, deletes the textures (each asserting its image is gone), empties the lists, resets
    // the names, the transform and the count.
    void Clear();

    // Clear, the base keys, the names, TRS00-08 (missing 0, the scale too), TEXNUM textures from TEX:n
    // (COLORKEY 0xFF000000 before reading) and ANIMNUM clips from ANIM:n.
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    // KTMAFILE, KTMDFILE (when not empty), then every texture's IMAGENAME.
    void CollectFiles(std::vector<std::string>& files) const override;
    // Nothing at all while either data file name is empty. The first reference queues both files and
    // acquires every texture; later ones only count.
    void Acquire() override;
    // The last reference frees both buffers and releases every texture.
    void Release() override;
    // Both requests done, then every texture ready.
    bool IsReady() override;
    // Builds every texture; the model data stays as bytes.
    void Build() override;

    std::string DAEFILE;   // source scene file; stored only
    std::string KTMAFILE;  // animation data in the package
    std::string KTMDFILE;  // model data in the package
    std::vector<std::unique_ptr<KT_TEXTURE>> Textures;
    std::vector<KT_MODEL_ANIM> Anims;
    // Translation x, y, z; rotation x, y, z; scale x, y, z.
    std::array<float, TRS_COUNT> TRS{0, 0, 0, 0, 0, 0, 1, 1, 1};

    int32_t MaSize = 0;
    KT_PACK_DATA MaData;
    void* pKtmaHandle = nullptr;  // never created in this system
    int32_t MdSize = 0;
    KT_PACK_DATA MdData;
    void* pKtmdHandle = nullptr;  // never created in this system
    int32_t MaRequest = -1, MdRequest = -1;
    int32_t RefCount = 0;
};
