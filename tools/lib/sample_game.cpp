/*
 * Holds one project and a list of package files while the content steps fill them. Records are
 * numbered, linked to the project and kept in creation order. Find and GuidOf let later steps look
 * up earlier records. Write packs the flattened tree and the files into one package, then writes a
 * splash image beside it. WriteSampleGame creates the folder, runs every step, then writes.
 */
#include "sample_game.h"

#include <cstdio>
#include <filesystem>

#include "project_tree_writer.h"
#include "sample_art.h"

SampleGameBuilder::SampleGameBuilder() {
    project_.bPlayer = false;
}

SampleGameBuilder::~SampleGameBuilder() = default;

KT_MNG& SampleGameBuilder::AddRecord(int32_t kind, std::unique_ptr<KT_MNG> record) {
    record->MNGID = kind;
    // GUID 0 counts as unassigned; any other value, such as a negative built-in GUID, is kept.
    if (record->GUID == 0) record->GUID = NewGuid();
    record->pProject = &project_;
    project_.Records.push_back(std::move(record));
    // The reference stays valid as more records are added, because each record lives in its own
    // unique_ptr.
    return *project_.Records.back();
}

KT_MNG* SampleGameBuilder::Find(std::string_view title, int32_t kind) const {
    for (const auto& record : project_.Records)
        if (record->TITLE == title && (kind == 0 || record->MNGID == kind)) return record.get();
    return nullptr;
}

std::vector<uint8_t> SampleGameBuilder::BuildTree() {
    return FlattenProjectTree(project_);
}

std::vector<uint8_t> SampleGameBuilder::BuildPackage() {
    PackageWriter package;
    package.Add("project", BuildTree());
    for (const auto& file : files_.Entries()) package.Add(file.Name, file.Bytes);
    return package.Build();
}

bool SampleGameBuilder::Write(const std::string& folder, std::string* error) {
    // Write builds the same package as BuildPackage, with the tree always first.
    PackageWriter package;
    package.Add("project", BuildTree());
    for (const auto& file : files_.Entries()) package.Add(file.Name, file.Bytes);
    // An empty folder means the current directory.
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (!package.Write(base + "/" + kSamplePackageName, error)) return false;

    // Without a splash from SetSplash, a generated 320 x 120 image is used.
    const std::vector<uint8_t> splash = splash_.empty() ? PaintSplash(320, 120).Png() : splash_;
    const std::string splashPath = base + "/" + kSampleSplashName;
    std::FILE* f = std::fopen(splashPath.c_str(), "wb");
    if (f == nullptr) {
        if (error) *error = "cannot write " + splashPath;
        return false;
    }
    const bool ok = std::fwrite(splash.data(), 1, splash.size(), f) == splash.size();
    // The file is closed even when the write came up short, and either failure reports the same
    // error.
    if (std::fclose(f) != 0 || !ok) {
        if (error) *error = "cannot write " + splashPath;
        return false;
    }
    return true;
}

bool WriteSampleGame(const std::string& folder, std::string* error) {
    std::error_code ec;
    // Only a non-empty folder is created, so ec stays clear otherwise.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    SampleGameBuilder game;
    BuildSampleGame(game);
    return game.Write(folder, error);
}
