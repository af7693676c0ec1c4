// A start-up in a folder of its own: each test runs in a fresh temporary folder (unique per run, so
// parallel runs never meet), made the working directory where Main looks for its package, and removed
// with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/kt_node.h"
#include "package_writer.h"
#include "support/temp_dir.h"

namespace tess::test {

class StartupFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempDir>();
        dir = folder_->Path;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        folder_.reset();
    }

    // The package Main opens, whose entry 0 is a small flat project tree: a 320 x 240 window at scale 1,
    // no full screen, no vertical sync, and the given save folder (none when empty). `fileName` is the
    // package's name in the folder.
    void WritePackage(const std::string& title, const std::string& fileName = "Tessaroon.DAT",
                      const std::string& saveFolder = {}) {
        KT_NODE root;
        root.Init();
        root.WriteString("TITLE", title);
        if (!saveFolder.empty()) root.WriteString("SAVEFOLDER", saveFolder);
        root.WriteInt("SCREENW", 320);
        root.WriteInt("SCREENH", 240);
        root.WriteInt("SIZESCALE", 1);
        root.WriteBool("FULLSCREEN", false);
        root.WriteBool("VSYNC", false);
        PackageWriter writer;
        writer.Add("project", root.Flatten());
        std::string error;
        ASSERT_TRUE(writer.Write((dir / fileName).string(), &error)) << error;
    }

    std::filesystem::path dir, oldCwd;

private:
    std::unique_ptr<testsupport::TempDir> folder_;
};

}  // namespace tess::test
