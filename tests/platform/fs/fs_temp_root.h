// A fixture owning a temporary ROOT with the flash disk and the SD card
// present and no USB key, plus a folder beside ROOT that links can point at.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/fs/instrument_fs.h"

class FsTempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qes_fs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ / "root";
        outside_ = base_ / "outside";
        std::filesystem::create_directories(root_ / "FlashDisk");
        std::filesystem::create_directories(root_ / "SD card");
        std::filesystem::create_directories(outside_);
        FsSetRoot(root_.string());
    }

    void TearDown() override { std::filesystem::remove_all(base_); }

    std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

    void WriteHostFile(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories(Host(relative).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << content;
    }

    std::string ReadHostFile(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool HostExists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(Host(relative)));
    }

    // Every entry under the temporary folder, inside ROOT or not.
    size_t CountEverything() const {
        size_t count = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(base_);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            ++count;
        }
        return count;
    }

    std::filesystem::path base_, root_, outside_;
};
