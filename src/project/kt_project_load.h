// Start-up's part of the project: reading the project from entry 0 of the mounted package, and laying the
// project's player settings over the device settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "device/kt_device.h"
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

// The project's player settings as the middle settings layer (see ComposeSettings): per button the
// pad button, key and enabled flag; VSYNC, FULLSCREEN, SIZESCALE, VOLBGM, VOLSE. LANG is not carried.
KT_SETTINGS_LAYER ProjectSettingsLayer(const KT_PROJECT& project);
