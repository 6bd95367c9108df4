// A registry on a temporary flash disk, loaded from its file, with helpers
// to open keys and to look at the file from the host's side.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/instrument_fs.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_test_hooks.h"

// A path as the platform writes it. Under the root given to FsSetRoot() it is the host file that
// HostFile("registry.dat") names.
constexpr const char* kRegistryPath = "\\FlashDisk\\registry.dat";

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the six X's in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = testing::TempDir() + "qes-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directory(root_ / "FlashDisk");
        FsSetRoot(root_.string());
        // The registry is shared by the whole process, so whatever an earlier test left loaded is
        // dropped first. Loading succeeds although the new folder holds no file yet.
        RegistryUnload();
        ASSERT_EQ(RegistryLoad(kRegistryPath), kRegOk);
    }

    void TearDown() override {
        // Also closes handles that expired in a Reload(), since those stay in the list.
        for (RegKey* key : open_) RegCloseKey(key);
        RegistryUnload();
        // Reset so that a crash point cannot strike in a later test of the same process.
        RegistrySetCrashPointForTest(kRegNoCrash);
        std::filesystem::remove_all(root_);
    }

    // Creates (or opens) a key; the handle is closed at the end of the test.
    RegKey* Create(const char* path, RegRoot root = kRegLocalMachine) {
        RegKey* key = nullptr;
        EXPECT_EQ(RegCreateKey(root, path, &key), kRegOk) << path;
        return Keep(key);
    }

    // Opens an existing key, or returns null.
    RegKey* Open(const char* path, RegRoot root = kRegLocalMachine) {
        RegKey* key = nullptr;
        if (RegOpenKey(root, path, &key) != kRegOk) return nullptr;
        return Keep(key);
    }

    // Null is passed through without being listed, so callers can wrap any result.
    RegKey* Keep(RegKey* key) {
        if (key) open_.push_back(key);
        return key;
    }

    // Handles opened before this call are expired afterwards, so tests must open their keys again.
    // A failed assertion here ends only this helper, not the calling test.
    void Reload() {
        RegistryUnload();
        ASSERT_EQ(RegistryLoad(kRegistryPath), kRegOk);
    }

    std::filesystem::path HostFile(const char* name) const { return root_ / "FlashDisk" / name; }

    // A missing file gives an empty string, the same as an empty file.
    static std::string ReadHost(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The stream closes on return, so the bytes are in the file before the caller loads it.
    static void WriteHost(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A failed read is recorded without ending the test.
    static std::string StringOf(RegKey* key, const char* name) {
        std::string value;
        EXPECT_EQ(RegGetString(key, name, &value), kRegOk) << name;
        return value;
    }

    static uint32_t NumberOf(RegKey* key, const char* name) {
        uint32_t value = 0;
        EXPECT_EQ(RegGetNumber(key, name, &value), kRegOk) << name;
        return value;
    }

    std::filesystem::path root_;
    std::vector<RegKey*> open_;
};
