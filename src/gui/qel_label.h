// Static text with nine anchor positions, an optional face behind it and auto-size from the text.
#pragma once

#include <cstdint>
#include <string>

#include "gui/qel_component.h"

namespace qel {

class LABEL : public COMPONENT {
public:
    // Alignment values: where the text is anchored in the label's rectangle.
    static constexpr int32_t ALIGN_TOP_LEFT = 0;
    static constexpr int32_t ALIGN_TOP_CENTER = 1;
    static constexpr int32_t ALIGN_TOP_RIGHT = 2;
    static constexpr int32_t ALIGN_LEFT_CENTER = 3;
    static constexpr int32_t ALIGN_CENTER = 4;
    static constexpr int32_t ALIGN_RIGHT_CENTER = 5;
    static constexpr int32_t ALIGN_BOTTOM_LEFT = 6;
    static constexpr int32_t ALIGN_BOTTOM_CENTER = 7;
    static constexpr int32_t ALIGN_BOTTOM_RIGHT = 8;

    // Border 0, Margin (2, 2, 0, 0); pText made from the font with an empty text.
    LABEL(COMPONENT* owner, COMPONENT* parent);
    ~LABEL() override;

    std::u32string Text;
    bool AutoSize = false;    // SetText sets the width from the text
    int32_t AutoSizePad = 1;  // added twice to the auto width
    bool Transparent = true;  // false: the face is drawn behind the text
    int32_t Alignment = ALIGN_LEFT_CENTER;
    POINT TextOffset;  // added to the anchor point

    // Text and pText take the text; with AutoSize the width (Rect and DesignRect) follows it.
    virtual void SetText(const std::u32string& text);
    virtual const std::u32string& GetText() const { return Text; }
    virtual void SetAutoSize(const bool& v) { AutoSize = v; }
    virtual const bool& GetAutoSize() const { return AutoSize; }
    virtual void SetAutoSizePad(const int32_t& v) { AutoSizePad = v; }
    virtual const int32_t& GetAutoSizePad() const { return AutoSizePad; }
    virtual void SetTransparent(const bool& v) { Transparent = v; }
    virtual const bool& GetTransparent() const { return Transparent; }
    virtual void SetAlignment(const int32_t& v) { Alignment = v; }
    virtual const int32_t& GetAlignment() const { return Alignment; }
    virtual void SetTextOffset(const POINT& v) { TextOffset = v; }
    virtual const POINT& GetTextOffset() const { return TextOffset; }

    void Paint() override;

protected:
    // Auto-size: Rect and DesignRect get width `width` (x, y and h unchanged).
    void ApplyAutoWidth(int64_t width);
};

}  // namespace qel
