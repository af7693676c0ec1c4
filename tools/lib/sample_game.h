// The sample-game builder: builds a project in memory with the records' own writers, writes the project
// tree as entry 0 of a package beside the generated images and sounds, and a splash image.
//
// Content comes in steps (sample_game_steps.cpp lists them in order); each step is a function in a file of
// its own that adds settings, records and files to the builder:
//     void AddSampleSprites(SampleGameBuilder& game) {
//         auto sprite = std::make_unique<KT_SPRITE>();
//         ...
//         game.AddRecord(KT_KIND_SPRITE, std::move(sprite));
//         game.AddFile("image/ship.png", PaintShipSheet().Png());
//     }
// Steps find what earlier steps added through Find (by title) or the GUIDs they were given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package_writer.h"
#include "project/kt_mng.h"
#include "project/kt_project.h"

class SampleGameBuilder {
public:
    SampleGameBuilder();
    ~SampleGameBuilder();
    SampleGameBuilder(const SampleGameBuilder&) = delete;
    SampleGameBuilder& operator=(const SampleGameBuilder&) = delete;

    // The project being built: its settings are what the tree's root keys and sections get; its records
    // are written in creation order, grouped by kind.
    KT_PROJECT& Project() { return project_; }

    // A fresh user GUID (from the project's GUIDCOUNTER, which grows by 1).
    int32_t NewGuid() { return project_.GUIDCOUNTER++; }

    // Adds a record of `kind` (MNGID is set to it). A record with GUID 0 gets NewGuid(); give built-in
    // records their negative GUID before adding them. Returns the record, owned by the project.
    KT_MNG& AddRecord(int32_t kind, std::unique_ptr<KT_MNG> record);
    template <typename T>
    T& Add(std::unique_ptr<T> record) {
        T& added = *record;
        AddRecord(T::KIND, std::move(record));
        return added;
    }

    // The first record with this title (and of `kind` unless it is 0), or null.
    KT_MNG* Find(std::string_view title, int32_t kind = 0) const;
    // The GUID of that record, or 0.
    int32_t GuidOf(std::string_view title, int32_t kind) const {
        const KT_MNG* r = Find(title, kind);
        return r != nullptr ? r->GUID : 0;
    }

    // Adds a file to the package under `name` (exactly as the records name it).
    void AddFile(std::string_view name, std::vector<uint8_t> bytes) { files_.Add(name, std::move(bytes)); }
    bool HasFile(std::string_view name) const { return files_.Contains(name); }
    const PackageWriter& Files() const { return files_; }

    // The splash image file written beside the package (PNG bytes).
    void SetSplash(std::vector<uint8_t> png) { splash_ = std::move(png); }

    // The flat project tree (entry 0).
    std::vector<uint8_t> BuildTree();
    // The whole package: the tree as entry 0, then every added file.
    std::vector<uint8_t> BuildPackage();
    // Writes "<folder>/Tessaroon.DAT" and "<folder>/Tessaroon.BIN" (the folder must exist).
    bool Write(const std::string& folder, std::string* error = nullptr);

private:
    KT_PROJECT project_;
    PackageWriter files_;
    std::vector<uint8_t> splash_;
};

// Runs every content step in order (sample_game_steps.cpp) on `game`.
void BuildSampleGame(SampleGameBuilder& game);

// Builds the sample game and writes it into `folder` (created when missing).
bool WriteSampleGame(const std::string& folder, std::string* error = nullptr);

// The file names the player opens.
inline constexpr const char* kSamplePackageName = "Tessaroon.DAT";
inline constexpr const char* kSampleSplashName = "Tessaroon.BIN";
