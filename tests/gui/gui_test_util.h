// Small pieces the toolkit's tests share: a component that notes every event it hears, UTF-8 of UTF-32
// text, and a toolkit colour packed as the renderer packs pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_event.h"
#include "gui/qel_types.h"
#include "platform/render/color.h"
#include "platform/text/text_convert.h"

namespace tess::test {

// Notes the name of every event fired at it.
class LISTENER : public qel::COMPONENT {
public:
    LISTENER() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(qel::EVENT& slot, COMPONENT*) override { heard.push_back(slot.name); }
    std::vector<std::string> heard;
};

inline std::string Utf8(std::u32string_view s) {
    return plat::Utf32ToUtf8(s);
}

constexpr uint32_t Pack(qel::RGB c) {
    return plat::PackRGBA(c.r, c.g, c.b, 255);
}

}  // namespace tess::test
