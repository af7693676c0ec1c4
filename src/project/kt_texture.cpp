/*
 * Takes a texture's image through the asset life cycle. Read and Write move its keys and any
 * embedded bytes to and from the project tree. Acquire counts references and queues a package load
 * of a file image on the first one, IsReady polls that load, and Build turns the held bytes into a
 * shared image and takes its size. Release drops the image with the last reference, and the
 * overloads without arguments use the global package and the default factory.
 */
#include "project/kt_texture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_asset_factory.h"
#include "project/kt_write_trace.h"

namespace {

// The extensions FormatOf knows, format i + 1 each; from kFirstUndecodedFormat on no decoder reads them.
constexpr const char* kTextureFormatNames[] = {"png", "bmp", "jpg", "jpeg", "gif",
                                               "tga", "dds", "tif", "tiff"};
// Counting formats from 1, 7 is dds and 8 and 9 are tif and tiff, so IsDecodableFormat reports
// every lower number as decodable, including the unknown 0.
constexpr int32_t kFirstUndecodedFormat = 7;

}  // namespace

KT_TEXTURE::~KT_TEXTURE() {
    Clear();
    ASSERT(pHandle == nullptr);
}

void KT_TEXTURE::Clear() {
    pHandle.reset();
    pMemory.reset();
    MEMORYSIZE = 0;
    IMAGENAME.clear();
    RefCount = 0;
    SIZEX = 0.0f;
    SIZEY = 0.0f;
    BUILDIN = false;
}

void KT_TEXTURE::Read(KT_NODE& node) {
    Clear();
    SIZEX = node.ReadFloat("SIZEX", 0.0f);
    SIZEY = node.ReadFloat("SIZEY", 0.0f);
    IMAGENAME = node.ReadString("IMAGENAME", "");
    COLORKEY = static_cast<uint32_t>(node.ReadInt("COLORKEY", 0));
    BUILDIN = node.ReadBool("BUILDIN", false);
    MEMORYSIZE = node.ReadInt("MEMORYSIZE", 0);
    // For example, MEMORYSIZE 1000 with 600 stored bytes keeps 600 and sets MEMORYSIZE to 600; a
    // missing MEMORY array gives 0 and no buffer.
    if (BUILDIN && MEMORYSIZE > 0) {
        // Only the bytes actually stored are kept: a larger MEMORYSIZE does not allocate what is not there.
        auto stored = node.ReadArray("MEMORY");
        const size_t count = stored ? std::min(static_cast<size_t>(MEMORYSIZE), stored->size()) : 0u;
        MEMORYSIZE = static_cast<int32_t>(count);
        if (count > 0) {
            pMemory = std::make_shared<KT_PACK_BUFFER>();
            pMemory->Bytes.assign(stored->data(), stored->data() + count);
        }
    } else if (MEMORYSIZE < 0) {
        MEMORYSIZE = 0;
    }
    // A zero size leaves its inverse as it was; NaN sizes never turn into an inverse.
    if (SIZEX != 0.0f && SIZEX == SIZEX) InvSizeX = 1.0f / SIZEX;
    if (SIZEY != 0.0f && SIZEY == SIZEY) InvSizeY = 1.0f / SIZEY;
}

void KT_TEXTURE::Write(KT_NODE& node) {
    // NaN fails both comparisons and is written as 0 too.
    if (!(SIZEX >= 1.0f && SIZEX <= 8192.0f)) SIZEX = 0.0f;
    if (!(SIZEY >= 1.0f && SIZEY <= 8192.0f)) SIZEY = 0.0f;
    KtWriteFloat(node, "SIZEX", SIZEX);
    KtWriteFloat(node, "SIZEY", SIZEY);
    KtWriteString(node, "IMAGENAME", IMAGENAME);
    KtWriteInt(node, "COLORKEY", static_cast<int32_t>(COLORKEY));
    KtWriteBool(node, "BUILDIN", BUILDIN);
    // MEMORYSIZE always matches the MEMORY written with it.
    const int32_t held = pMemory ? static_cast<int32_t>(pMemory->Bytes.size()) : 0;
    // For example, MEMORYSIZE 1000 with 600 bytes held writes 600, while the field keeps 1000; a
    // file texture writes its MEMORYSIZE unchanged.
    const int32_t size = BUILDIN ? std::min(MEMORYSIZE, held) : MEMORYSIZE;
    KtWriteInt(node, "MEMORYSIZE", size);
    if (BUILDIN && pMemory && size >= 1) node.WriteArray("MEMORY", pMemory->Bytes.data(), size);
}

void KT_TEXTURE::CollectFiles(std::vector<std::string>& files) const {
    if (!IMAGENAME.empty() && !BUILDIN) files.push_back(IMAGENAME);
}

void KT_TEXTURE::Acquire(KT_PACK& pack) {
    if (IMAGENAME.empty()) return;
    // Later acquisitions only count, so the load is queued once and every owner shares it.
    if (RefCount > 0) {
        ++RefCount;
        return;
    }
    // Embedded bytes are already held from Read, so nothing is queued; RequestId -1 marks that.
    if (BUILDIN) {
        RequestId = -1;
        ++RefCount;
        return;
    }
    // Drops any bytes left from an earlier load before the pack fills pMemory again; a negative
    // size from the pack is stored as 0.
    pMemory.reset();
    Format = FormatOf(IMAGENAME);
    MEMORYSIZE = std::max(pack.GetSize(IMAGENAME), 0);
    RequestId = pack.Load(IMAGENAME, &pMemory);
    ++RefCount;
}

bool KT_TEXTURE::IsReady(KT_PACK& pack) {
    if (!pack.IsDone(RequestId)) return false;
    // A finished request leaves RequestId at -1, the same value an embedded texture gets in
    // Acquire.
    RequestId = -1;
    return true;
}

void KT_TEXTURE::Build(KT_ASSET_FACTORY& factory) {
    // An image already made stays until Release resets pHandle, so repeated Build calls do
    // nothing.
    if (pHandle) return;
    const bool haveBytes = pMemory && !pMemory->Failed && !pMemory->Bytes.empty();
    if (haveBytes) {
        // The key goes in pixel order, for example 0xFF112233 becomes 0xFF332211.
        pHandle = factory.Image(*pMemory, Format, ToPixelOrder(COLORKEY), LogName());
        // When the factory returns null, the sizes and inverse sizes keep the values Read gave
        // them.
        if (pHandle) {
            const int32_t width = std::max(pHandle->Width, 0);
            const int32_t height = std::max(pHandle->Height, 0);
            SIZEX = static_cast<float>(width);
            SIZEY = static_cast<float>(height);
            // An image without pixels keeps inverse sizes 0, never infinity.
            InvSizeX = width > 0 ? 1.0f / SIZEX : 0.0f;
            InvSizeY = height > 0 ? 1.0f / SIZEY : 0.0f;
        }
    }
    // Loaded file bytes are done with; embedded bytes stay so the image can be built again later.
    if (!BUILDIN) pMemory.reset();
}

void KT_TEXTURE::Release() {
    // Releases past zero are ignored, so RefCount never goes negative.
    if (RefCount <= 0) return;
    if (--RefCount > 0) return;
    pHandle.reset();
    if (!BUILDIN) pMemory.reset();
}

void KT_TEXTURE::Acquire() {
    Acquire(KT_PACK::Global());
}

bool KT_TEXTURE::IsReady() {
    return IsReady(KT_PACK::Global());
}

void KT_TEXTURE::Build() {
    Build(DefaultAssetFactory());
}

// 'photo.JPG' gives 'jpg', index 2, format 3; a name with no dot or with an unlisted extension
// gives 0, and only the last dot counts, so 'a.tar.gz' reads 'gz'.
int32_t KT_TEXTURE::FormatOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return 0;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kTextureFormatNames)); ++i)
        if (ext == kTextureFormatNames[i]) return i + 1;
    return 0;
}

bool KT_TEXTURE::IsDecodableFormat(int32_t format) {
    return format < kFirstUndecodedFormat;
}

std::string KT_TEXTURE::LogName() const {
    // For example, a BUILDIN texture named 'bg.png' logs as 'bg.png (embedded)'.
    if (!BUILDIN) return IMAGENAME;
    return IMAGENAME.empty() ? std::string("(embedded picture)") : IMAGENAME + " (embedded)";
}
