// Files built into the executable, looked up by name: the splash fallback "KT_logo0.png" and the
// UI string files "strres/en.json" and "strres/ja.json". Every file under the source tree's
// resources/ folder is built in; its name is its path below that folder with "/" separators.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The bytes of the resource, or an empty span when there is none by that name (an empty
// resource also gives an empty span: use HasResource to tell them apart). The bytes live for the
// whole run (or, for a ScopedResource, until it ends).
std::span<const uint8_t> FindResource(std::string_view name);
bool HasResource(std::string_view name);
// The names of every built-in resource, sorted (resources added by ScopedResource included).
std::vector<std::string> ResourceNames();

// Adds (or hides a built-in one with) a resource of that name while it lives: tests use it to
// supply a file that is not built in. Not meant for nesting the same name; thread-safe.
class ScopedResource {
public:
    ScopedResource(std::string name, std::vector<uint8_t> bytes);
    ScopedResource(std::string name, std::string_view text);
    ~ScopedResource();
    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;

private:
    std::string name_;
};

}  // namespace plat
