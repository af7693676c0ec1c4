// Start-up's part of the project: reading the project from entry 0 of the mounted package, and laying the
// project's player settings over the device settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "project/kt_project.h"

class KT_PACK;

// Parses a flat project tree and reads a new project from it, as start-up does: defaults, bPlayer set, the
// test-play parameters cleared, PROJECTPATH empty, KT_PROJECT::Read. The tree is freed before returning and
// the project keeps copies of everything it read, so `tree` may be freed at once. Null (and `error` says
// why) when the bytes are not a tree.
std::unique_ptr<KT_PROJECT> KtReadProject(std::span<const uint8_t> tree, std::string* error = nullptr);

// Queues entry 0 of the first mounted package, waits for it (polling every millisecond; serves it on this
// thread when no loader thread runs), then KtReadProject. Null when there is no entry 0 or it is not a
// tree: start-up must not go on without a project.
std::unique_ptr<KT_PROJECT> KtLoadProjectFromPackage(KT_PACK& pack, std::string* error = nullptr);

// Lays the project's player settings over a settings holder with the device's field names (KT_DEVICE):
// per button i PadButton[i], Key[i] and ButtonEnabled[i] (0/1); Timer = 1 when VSYNC is off, else 0;
// Full = FULLSCREEN; Size = SIZESCALE; VolumeBgm = VOLBGM; VolumeSe = VOLSE. LANG is not copied.
template <typename DEVICE_SETTINGS>
void ApplyProjectPlayerSettings(const KT_PROJECT& project, DEVICE_SETTINGS& device) {
    for (int32_t i = 0; i < KT_BUTTON_COUNT; ++i) {
        device.PadButton[i] = project.Buttons[i].Pad;
        device.Key[i] = project.Buttons[i].Key;
        device.ButtonEnabled[i] = project.Buttons[i].Enabled ? 1 : 0;
    }
    device.Timer = project.VSYNC ? 0 : 1;
    device.Full = project.FULLSCREEN ? 1 : 0;
    device.Size = project.SIZESCALE;
    device.VolumeBgm = project.VOLBGM;
    device.VolumeSe = project.VOLSE;
}
