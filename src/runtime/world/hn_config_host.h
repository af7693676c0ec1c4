// What the script's configuration command asks of the program around the runtime: the UI language and
// the window mode belong to the GUI and the start-up layers, which the runtime does not see. The game
// window implements it and hangs it on the world while it lives; without one those two effects are
// skipped and only the settings change.
#pragma once

#include <cstdint>

class HN_CONFIG_HOST {
public:
    virtual ~HN_CONFIG_HOST() = default;
    // The UI language index becomes `index` (already clamped to -1..1) and the UI strings are read again.
    virtual void SetUiLanguage(int32_t index) = 0;
    // The window mode is applied again from the device settings and the project's orientation.
    virtual void ApplyWindowMode() = 0;
};
