/*
 * Looks resources up first among the overrides in a locked map, then in the build-time table of
 * embedded files. ScopedResource adds its bytes to the map for its lifetime and erases the name
 * when it ends. So an override hides a built-in file of the same name only while it lives.
 */
#include "platform/system/resources.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/system/embedded_files.h"

namespace plat {
namespace {

struct Overrides {
    std::mutex mutex;
    // Shared so that a span handed out stays valid while its override lives.
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>, std::less<>> files;
};

Overrides& GetOverrides() {
    static Overrides overrides;
    return overrides;
}

const detail::EmbeddedFile* FindBuiltIn(std::string_view name) {
    // A linear scan that reads only the first kEmbeddedFileCount entries and skips a null name.
    for (size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
        const detail::EmbeddedFile& f = detail::kEmbeddedFiles[i];
        if (f.name && name == f.name) return &f;
    }
    return nullptr;
}

}  // namespace

std::span<const uint8_t> FindResource(std::string_view name) {
    {
        Overrides& o = GetOverrides();
        std::lock_guard lock(o.mutex);
        auto it = o.files.find(name);
        // An override is found before any built-in file of the same name.
        if (it != o.files.end()) return {it->second->data(), it->second->size()};
    }
    if (const detail::EmbeddedFile* f = FindBuiltIn(name)) return {f->data, f->size};
    return {};
}

bool HasResource(std::string_view name) {
    {
        Overrides& o = GetOverrides();
        std::lock_guard lock(o.mutex);
        if (o.files.find(name) != o.files.end()) return true;
    }
    return FindBuiltIn(name) != nullptr;
}

std::vector<std::string> ResourceNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < detail::kEmbeddedFileCount; ++i)
        if (detail::kEmbeddedFiles[i].name) names.emplace_back(detail::kEmbeddedFiles[i].name);
    {
        Overrides& o = GetOverrides();
        std::lock_guard lock(o.mutex);
        for (const auto& [name, bytes] : o.files) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Sorting and then unique lists a name that is both built in and overridden only once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

ScopedResource::ScopedResource(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)) {
    Overrides& o = GetOverrides();
    std::lock_guard lock(o.mutex);
    // A second ScopedResource of the same name replaces the bytes the first put in.
    o.files[name_] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

ScopedResource::ScopedResource(std::string name, std::string_view text)
    : ScopedResource(std::move(name), std::vector<uint8_t>(text.begin(), text.end())) {}

ScopedResource::~ScopedResource() {
    Overrides& o = GetOverrides();
    std::lock_guard lock(o.mutex);
    o.files.erase(name_);
}

}  // namespace plat
