// The splash image shown frameless while the game loads: the splash file next to the package, or the
// image built into the executable when that file is missing, corrupt or too large.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/image/image.h"

namespace plat {
class System;
}

// Splash files larger than this are not read (the splash is a small picture, decoded whole).
inline constexpr uint64_t kMaxSplashFileBytes = 32ull * 1024 * 1024;
// Splash images wider or taller than this are refused (the window cannot be larger).
inline constexpr int kMaxSplashSide = 8192;

// Name of the fallback image among the built-in resources.
inline constexpr const char* kSplashResourceName = "KT_logo0.png";

// Decodes the splash file; when that gives no pixels (missing, unreadable, too large, undecodable) the
// fallback bytes are decoded instead. Empty when neither yields a usable image.
plat::Image LoadSplashImage(const std::string& path, std::span<const uint8_t> fallback);

// Shows the image: the window takes its size, becomes frameless, and the image is drawn at the top-left
// corner and presented twice. An empty image shows nothing and leaves the window alone.
void ShowSplash(plat::System& system, const plat::Image& image);
