#include "runtime/saves/hn_save_path.h"

#include <filesystem>
#include <system_error>

#include "platform/log.h"

std::string SaveFilePath(const std::string& folder, const std::string& name) {
    std::string path = folder.empty() ? std::string(".") : folder;
    path += '/';
    path += name;
    if (path.size() > kMaxSavePathLength || path.find('\0') != std::string::npos) {
        std::string shown = path.substr(0, 64);
        for (char& c : shown)
            if (c == '\0') c = '?';
        plat::LogLine("save path refused (" + std::to_string(path.size()) + " characters, at most " +
                      std::to_string(kMaxSavePathLength) + ", no zero byte): " + shown + "...");
        return {};
    }
    return path;
}

bool EnsureSaveFolder(const std::string& folder) {
    if (folder.empty()) return true;
    if (folder.size() > kMaxSavePathLength || folder.find('\0') != std::string::npos) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        plat::LogLine("create_directories: " + folder + ": " + ec.message() + " (nothing saved)");
        return false;
    }
    return true;
}
