#include "runtime/saves/hn_save_path.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/system/any_case_path.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/log.h"
#include "platform/text/text_convert.h"

namespace {

// Whether `folder` holds a score file, in any letter case.
bool HoldsScoreFile(const std::string& folder) {
    if (folder.size() > kMaxSavePathLength || folder.find('\0') != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(plat::PathAnyCase(folder + "/score.bin"), ec);
}

// Windows drops the dots and spaces that end a file or folder name, so a game whose SAVEFOLDER ends in
// one saved into the folder without them, and a copy from Windows carries that folder.
std::string WithoutTrailingDotsAndSpaces(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        }
        out += part;
        if (slash == std::string::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

}  // namespace

std::string SaveFolderName(std::string_view projectSaveFolder) {
    std::string folder = plat::AnsiToUtf8(projectSaveFolder);
    for (char& c : folder)
        if (c == '\\') c = '/';
    folder = WithoutTrailingDotsAndSpaces(folder);
    // Scores and replays once went to a folder named by SAVEFOLDER's own bytes, unconverted, with its
    // backslashes and trailing dots kept. Where that folder holds a score file and the converted one does
    // not, it stays the one save folder, so no player's rankings and replays are left behind under the old
    // name.
    const std::string asStored(projectSaveFolder);
    if (asStored != folder && !asStored.empty() && HoldsScoreFile(asStored) && !HoldsScoreFile(folder))
        return asStored;
    return folder;
}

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
    // Folding keeps every name's length, so the found path is as long as the one checked.
    return plat::PathAnyCase(path);
}

bool EnsureSaveFolder(const std::string& folder, const std::string& forFile) {
    if (folder.empty()) return true;
    if (folder.size() > kMaxSavePathLength || folder.find('\0') != std::string::npos) return false;
    const std::string onDisk = plat::PathAnyCase(folder);
    std::error_code ec;
    std::filesystem::create_directories(onDisk, ec);
    if (ec) {
        plat::LogLine("create_directories: " + onDisk + ": " + ec.message() + " (" +
                      (forFile.empty() ? std::string("nothing") : forFile) + " not saved)");
        return false;
    }
    return true;
}

std::string SaveFolderWriteProblem(const std::string& folder) {
    if (folder.size() > kMaxSavePathLength || folder.find('\0') != std::string::npos)
        return "the folder's name is refused";
    const std::string onDisk = plat::PathAnyCase(folder.empty() ? std::string(".") : folder);
    // The deepest part of the path that exists.
    std::string at = onDisk;
    struct stat info {};
    while (::stat(at.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return plat::SystemReason(errno);  // a file in the way, a folder that cannot be searched
        std::string parent = std::filesystem::path(at).parent_path().string();
        if (parent.empty()) parent = ".";
        if (parent == at) return plat::SystemReason(ENOENT);
        at = std::move(parent);
    }
    if (!S_ISDIR(info.st_mode)) return plat::SystemReason(ENOTDIR);
    if (at != onDisk) {
        // Missing: it is made on the first save, in the folder found above.
        if (::faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return plat::SystemReason(errno);
        return {};
    }
    std::string probe = onDisk + "/.write-test-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return plat::SystemReason(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string KeepDamagedSaveFile(const std::string& path, const std::string& stamp, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path from(path);
    const std::string stem = from.stem().string(), extension = from.extension().string();
    // A few tries are plenty: the stamp changes every second.
    for (int n = 1; n <= 100; ++n) {
        std::string name = stem + "-damaged-" + stamp;
        if (n > 1) name += "-" + std::to_string(n);
        const fs::path to = from.parent_path() / (name + extension);
        std::error_code ec;
        if (fs::exists(to, ec) || ec) continue;
        fs::rename(from, to, ec);
        if (!ec) return to.string();
        if (error) *error = ec.message();
        return {};
    }
    if (error) *error = "every name for the copy is taken";
    return {};
}
