// What a folder holds under one name in any letter case: tests that find or reuse a game's files by such a
// name check with it that nothing was made beside them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/any_case_path.h"

namespace testsupport {

// The names in `folder` that differ from `name` at most in letter case, sorted.
inline std::vector<std::string> NamesAnyCase(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        if (plat::SameNameAnyCase(n, name)) names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
