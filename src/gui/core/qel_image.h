// An image source (a file, or encoded bytes in memory) made into a texture, with an optional colour key
// and a list of cell rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/core/qel_object.h"

namespace plat {
class Texture;
}

namespace qel {

struct IMAGE_CELL {
    float x = 0, y = 0, w = 0, h = 0;
};

class IMAGE : public OBJECT {
public:
    // Source kinds of Load.
    static constexpr int32_t SOURCE_FILE = 1;
    static constexpr int32_t SOURCE_MEMORY = 2;

    IMAGE();
    ~IMAGE() override;

    // Encoded image bytes of a memory source: borrowed, read only during Load (the creator may free them
    // as soon as Load returns).
    const uint8_t* pMemory = nullptr;
    uint32_t MemorySize = 0;
    // Image format of the memory bytes (0: found from the data).
    int32_t Format = 0;
    // Path of a file source (UTF-8).
    std::string Path;
    // 1 file, 2 memory; any other value loads nothing.
    int32_t SourceKind = 0;
    // Texture size after Load (16 x 16 before).
    int32_t Width = 16;
    int32_t Height = 16;
    // Key colour in pixel byte order: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; 0 = no key.
    uint32_t ColorKey = 0;
    // Cell rectangles in texture pixels.
    std::vector<IMAGE_CELL> Cells;
    // Why the last Load or LoadWithoutTexture gave an empty picture (the decoder's reason, for the owner
    // to log under the name it knows); empty when the source decoded or its kind loads nothing.
    std::string LoadError;

    // Decodes the source, applies the colour key and makes the texture; Width and Height become the
    // texture's size. Needs the platform's graphics context.
    void Load();
    // Decodes the source and applies the colour key like Load, but makes no texture: Width and Height
    // become the decoded image's size. For tools and tests that run without a graphics context.
    void LoadWithoutTexture();
    // Deletes the texture.
    void Release();

    // Makes every pixel equal to ColorKey in all 32 bits transparent black. The pixels are 4 bytes each,
    // red, green, blue, alpha from the lowest address up; a trailing partial pixel is left alone.
    void ExecColorKey(std::span<uint8_t> rgbaPixels) const;
    static void ExecColorKey(std::span<uint8_t> rgbaPixels, uint32_t colorKey);

    // Draws cell `index` centred at (x, y); at its own size when size is 0, else stretched to size x size.
    void DrawCell(float x, float y, int32_t index, float size) const;

    // The texture made by Load, or null.
    plat::Texture* Texture() const { return pTexture.get(); }

private:
    std::unique_ptr<plat::Texture> pTexture;
};

// A list of owned images; deleting it releases and deletes each of them.
class IMAGES : public OBJECT {
public:
    IMAGES() { SetClassName("IMAGES"); }
    std::vector<std::unique_ptr<IMAGE>> Images;
};

}  // namespace qel
