// The image holder of the project model: a file in the package (IMAGENAME) or bytes embedded in the
// project tree (BUILDIN, MEMORYSIZE, MEMORY), made into a qel::IMAGE with an optional colour key. Not a
// record: it lives inside its owner (sprite banks, tile map banks, model textures, the config screen),
// which passes the asset life cycle on to it. Its own reference count makes repeated acquisitions share
// one load and one image; textures that name the same stored bytes with the same format and colour key
// share one image too (KT_ASSET_FACTORY::Image).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_pack.h"
#include "gui/core/qel_image.h"

class KT_NODE;
class KT_ASSET_FACTORY;

class KT_TEXTURE {
public:
    // Every field zero, empty or false except COLORKEY, 0xFF000000 (opaque black).
    KT_TEXTURE() = default;
    // Clear; asserts that the image was released.
    ~KT_TEXTURE();
    KT_TEXTURE(const KT_TEXTURE&) = delete;
    KT_TEXTURE& operator=(const KT_TEXTURE&) = delete;

    // Deletes the image, frees the bytes (MEMORYSIZE 0), empties IMAGENAME, RefCount, SIZEX, SIZEY and
    // BUILDIN 0. COLORKEY, Format, the inverse sizes and RequestId stay.
    void Clear();
    // Clear, then SIZEX, SIZEY, IMAGENAME, COLORKEY, BUILDIN, MEMORYSIZE, and the embedded bytes (MEMORY)
    // of a BUILDIN texture. Only the bytes stored are kept: MEMORYSIZE becomes their count when MEMORY holds
    // fewer. Missing keys: 0, empty, false (COLORKEY 0: no key).
    void Read(KT_NODE& node);
    // SIZEX/SIZEY outside 1..8192 are set to 0 first (in the texture too); then the keys; MEMORY only for
    // BUILDIN with bytes.
    void Write(KT_NODE& node);
    // Appends IMAGENAME unless it is empty or the image is embedded.
    void CollectFiles(std::vector<std::string>& files) const;

    // Counts a reference (nothing at all for an empty IMAGENAME); the first one of a file image queues
    // its load on `pack`.
    void Acquire(KT_PACK& pack);
    // True when the load has finished (or none was started).
    bool IsReady(KT_PACK& pack);
    // Makes (or shares) the image once, through `factory`; SIZEX/SIZEY become its size and the inverse sizes
    // 1/size (0 for an image without pixels; the factory logs it under LogName()). Loaded file bytes are
    // freed afterwards; embedded bytes stay until the texture is cleared, so the image can be built again
    // after its last release.
    void Build(KT_ASSET_FACTORY& factory);
    // Drops a reference; the last one lets go of the image (deleted once no texture shares it) and frees
    // loaded file bytes.
    void Release();

    // The program's package manager and the default factory, for owners outside a project (config screen).
    void Acquire();
    bool IsReady();
    void Build();

    // The built image, or null.
    qel::IMAGE* Image() const { return pHandle.get(); }
    // The bytes held now (embedded or loaded), or null.
    const KT_PACK_BUFFER* Memory() const { return pMemory.get(); }

    std::string IMAGENAME;
    // Image format found from IMAGENAME's extension at the first acquisition (0 until then / unknown).
    int32_t Format = 0;
    // ARGB (0xAARRGGBB); 0 = no colour key.
    uint32_t COLORKEY = 0xFF000000u;
    float SIZEX = 0.0f, SIZEY = 0.0f;
    float InvSizeX = 0.0f, InvSizeY = 0.0f;
    int32_t MEMORYSIZE = 0;
    int32_t RequestId = 0;
    int32_t RefCount = 0;
    bool BUILDIN = false;

    // 0xAARRGGBB -> 0xAABBGGRR: the key in the image's pixel byte order (red in the low byte).
    static uint32_t ToPixelOrder(uint32_t argb) {
        return (argb & 0xFF00FF00u) | ((argb & 0x00FF0000u) >> 16) | ((argb & 0x000000FFu) << 16);
    }
    // The image format of a file name, from its extension (0 unknown).
    static int32_t FormatOf(const std::string& name);
    // False for the formats FormatOf knows by name that no decoder reads (DDS, TIFF): such a file shows
    // only when its bytes are in fact of a format found from the data.
    static bool IsDecodableFormat(int32_t format);
    // The texture's name in the log: IMAGENAME, marked as embedded for a BUILDIN texture, whose bytes come
    // from the project tree rather than a file of that name.
    std::string LogName() const;

private:
    KT_PACK_DATA pMemory;
    std::shared_ptr<qel::IMAGE> pHandle;
};
