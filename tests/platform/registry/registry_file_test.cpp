// The registry file: readable text, refused whole when torn or edited, never
// left half written by a failing disk or a process that dies mid-write.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "registry_fixture.h"

namespace {

// The fixture has already loaded the registry without a file, and that neither fails nor creates
// one. The first created key is written at once, without a flush or unload, and the temporary file
// is gone again afterwards.
TEST_F(RegistryTest, AMissingFileIsAnEmptyRegistryUntilTheFirstChange) {
    EXPECT_EQ(Open("Comm"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(HostFile("registry.dat")));
    Create("Comm");
    EXPECT_TRUE(std::filesystem::exists(HostFile("registry.dat")));
    EXPECT_FALSE(std::filesystem::exists(HostFile("registry.dat.tmp")));
}

TEST_F(RegistryTest, TheFileIsPrintableTextWithAMagicLineAndAChecksum) {
    RegKey* key = Create("Comm\\HTTPD\\/FileSystem");
    // The explicit length keeps the leading zero byte; built from the bare literal, the string
    // would be empty.
    RegSetString(key, "Text", std::string("\0\n\xE9\xFF", 4));
    RegSetBinary(key, "Block", "\x00\x01\xFE", 3);
    const std::string file = ReadHost(HostFile("registry.dat"));
    EXPECT_EQ(file.substr(0, 9), "QESREG 1\n");
    EXPECT_NE(file.find("\n[HKEY_LOCAL_MACHINE\\Comm\\HTTPD\\/FileSystem]\n"), std::string::npos) << file;
    EXPECT_TRUE(std::regex_search(file, std::regex("\nchecksum [0-9A-F]{8}\n$"))) << file;
    // Read as unsigned, since a signed char would turn 0xE9 negative and garble the number in the
    // message.
    for (unsigned char c : file) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << "byte " << int(c) << " in\n" << file;
    }
}

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores. The function turns the text of a good file into the damaged one.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
};

// Changes the first occurrence only, in its own copy of the text. If the searched text is absent
// the result is a short marker such as "no 8080", not the unchanged input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    return at == std::string::npos ? std::string("no ") + from : text.replace(at, from.size(), to);
}

// Starts the search one byte before the final newline, so it finds the end of the line before the
// last. For "a\nb\n" the search starts at index 2, finds the newline at 1 and keeps "a\n". With no
// earlier newline, npos + 1 wraps to 0 and nothing is kept.
std::string WithoutLastLine(const std::string& text) {
    return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

// Every entry has to make the load report kRegCorrupt. They range from one lost byte to content
// that was never a registry. The explicit length in the last entry keeps its leading zero byte,
// where a bare literal would end.
const Damage kDamages[] = {
    {"LastByteMissing", [](const std::string& f) { return f.substr(0, f.size() - 1); }},
    {"CutInHalf", [](const std::string& f) { return f.substr(0, f.size() / 2); }},
    {"MagicLineOnly", [](const std::string&) { return std::string("QESREG 1\n"); }},
    {"Empty", [](const std::string&) { return std::string(); }},
    {"NumberEdited", [](const std::string& f) { return Replace(f, "8080", "8081"); }},
    {"TextEdited", [](const std::string& f) { return Replace(f, "\"qes\"", "\"QES\""); }},
    {"ChecksumLineMissing", [](const std::string& f) { return WithoutLastLine(f); }},
    {"LineAfterChecksum", [](const std::string& f) { return f + "[HKEY_LOCAL_MACHINE\\Extra]\n"; }},
    {"OtherMagic", [](const std::string& f) { return Replace(f, "QESREG 1", "QESREG 2"); }},
    {"Garbage", [](const std::string&) { return std::string("\x00\xFF\x13 not a registry\n", 20); }},
};

class RegistryDamageTest : public RegistryTest, public testing::WithParamInterface<Damage> {};

TEST_P(RegistryDamageTest, ADamagedFileIsSetAsideAndTheRegistryStartsEmpty) {
    RegKey* key = Create("Comm\\HTTPD");
    RegSetNumber(key, "Port", 8080);
    RegSetString(key, "Name", "qes");
    const std::string damaged = GetParam().apply(ReadHost(HostFile("registry.dat")));
    // Unloaded before the damaged bytes are written, so that the load below has to take its
    // content from the file.
    RegistryUnload();
    WriteHost(HostFile("registry.dat"), damaged);

    // Called directly because Reload() asserts kRegOk, and here the error is the expected result.
    EXPECT_EQ(RegistryLoad(kRegistryPath), kRegCorrupt);
    EXPECT_EQ(Open("Comm"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(HostFile("registry.dat")));
    // The refused file is kept byte for byte under another name, which also frees registry.dat for
    // a new one.
    EXPECT_EQ(ReadHost(HostFile("registry.bad")), damaged);

    // After a refused load the registry still works and still writes to the same path: this key
    // survives a reload, and nothing from the damaged file comes back with it.
    ASSERT_EQ(RegSetNumber(Create("Fresh"), "N", 1), kRegOk);
    Reload();
    EXPECT_EQ(NumberOf(Open("Fresh"), "N"), 1u);
    EXPECT_EQ(Open("Comm"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damages, RegistryDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// A folder in the temporary file's place makes every write fail.
class RegistryWriteFailureTest : public RegistryTest {
protected:
    // The order matters: the base class makes the folder and loads the registry, the keys and
    // values are then written normally, the file is remembered, and only then is the temporary
    // name blocked. Blocking earlier would make the setup's own changes fail.
    void SetUp() override {
        RegistryTest::SetUp();
        settings_ = Create("Settings");
        sub_ = Create("Settings\\Sub");
        RegSetNumber(settings_, "Kept", 1);
        RegSetString(settings_, "Other", "x");
        file_ = ReadHost(HostFile("registry.dat"));
        std::filesystem::create_directory(HostFile("registry.dat.tmp"));
        // With a file inside, the folder cannot be dropped by a plain remove or replaced by a
        // rename, so the block holds until Unblock().
        WriteHost(HostFile("registry.dat.tmp") / "occupied", "x");
    }

    void Unblock() { std::filesystem::remove_all(HostFile("registry.dat.tmp")); }

    // Compares both memory and disk with the state SetUp() left. NumberOf() also checks the type,
    // so an overwrite of "Kept" with text would show even if the bytes looked alike.
    void ExpectNothingChanged() {
        EXPECT_EQ(NumberOf(settings_, "Kept"), 1u);
        EXPECT_EQ(StringOf(settings_, "Other"), "x");
        uint32_t number = 0;
        EXPECT_EQ(RegGetNumber(settings_, "New", &number), kRegNotFound);
        // A handle to a deleted key answers kRegNotFound, so kRegOk means that undoing the delete
        // kept the same key alive and not just one of the same name.
        EXPECT_EQ(RegFlushKey(sub_), kRegOk);
        // Looks for the parent of "Fresh\\Deep": undoing a create must also take back the parents
        // made along the way.
        EXPECT_EQ(Open("Fresh"), nullptr);
        EXPECT_EQ(Open("Settings\\Sub\\Deeper"), nullptr);
        EXPECT_EQ(ReadHost(HostFile("registry.dat")), file_);
    }

    // Both handles are also in open_, so TearDown() closes them.
    RegKey* settings_ = nullptr;
    RegKey* sub_ = nullptr;
    // The bytes of registry.dat after the last change that could be written.
    std::string file_;
};

// The same change is applied twice, first to fail and then to succeed, so it must not depend on
// anything its first run leaves behind.
struct Change {
    const char* name;
    std::function<RegError(RegKey* settings)> apply;
};

// With a null parent the path starts at kRegLocalMachine, otherwise below the parent. The handle
// is closed at once because only the error matters to the callers.
RegError CreateAndClose(RegKey* parent, const char* path) {
    RegKey* key = nullptr;
    RegError error = parent ? RegCreateSubKey(parent, path, &key) : RegCreateKey(kRegLocalMachine, path, &key);
    RegCloseKey(key);
    return error;
}

// The overwrite turns a number into a text, so its undo has to restore type and value together.
// "CreateAKey" makes two levels in one call.
const Change kChanges[] = {
    {"SetANewValue", [](RegKey* s) { return RegSetNumber(s, "New", 2); }},
    {"OverwriteAValue", [](RegKey* s) { return RegSetString(s, "Kept", "now a text"); }},
    {"DeleteAValue", [](RegKey* s) { return RegDeleteValue(s, "Other"); }},
    {"CreateAKey", [](RegKey*) { return CreateAndClose(nullptr, "Fresh\\Deep"); }},
    {"CreateASubKey", [](RegKey* s) { return CreateAndClose(s, "Sub\\Deeper"); }},
    {"DeleteAKey", [](RegKey* s) { return RegDeleteKey(s, "Sub"); }},
};

class RegistryUndoTest : public RegistryWriteFailureTest, public testing::WithParamInterface<Change> {};

TEST_P(RegistryUndoTest, AChangeTheFileCannotTakeIsUndone) {
    EXPECT_EQ(GetParam().apply(settings_), kRegWriteFailed);
    ExpectNothingChanged();
    Unblock();
    EXPECT_EQ(GetParam().apply(settings_), kRegOk);
    // Guards against a change that stayed in memory after the failure: setting it again could then
    // count as no change and return kRegOk without reaching the file.
    EXPECT_NE(ReadHost(HostFile("registry.dat")), file_);
}

INSTANTIATE_TEST_SUITE_P(Changes, RegistryUndoTest, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) { return info.param.name; });

// Every write fails here, so kRegOk proves that none was tried. Names and paths in another case
// still count as the same value and key.
TEST_F(RegistryWriteFailureTest, WhatChangesNothingNeedsNoWrite) {
    EXPECT_EQ(RegSetNumber(settings_, "KEPT", 1), kRegOk);
    EXPECT_EQ(RegSetString(settings_, "Other", "x"), kRegOk);
    EXPECT_EQ(CreateAndClose(nullptr, "settings\\sub"), kRegOk);
    EXPECT_EQ(RegSetString(settings_, "Kept", "1"), kRegWriteFailed);  // same bytes, other type
    ExpectNothingChanged();
}

// changeSurvives tells which value the reload must show; temporaryLeft tells whether
// registry.dat.tmp exists after the child's death and before that reload.
struct Crash {
    const char* name;
    int point;
    bool changeSurvives;
    bool temporaryLeft;
};

// The rename is the turning point: before it the old file stands and the temporary one is left
// over, after it the new content is in place and the temporary name is gone.
const Crash kCrashes[] = {
    {"MidWrite", kRegCrashMidWrite, false, true},
    {"BeforeRename", kRegCrashBeforeRename, false, true},
    {"AfterRename", kRegCrashAfterRename, true, false},
};

// In a child process: loads the registry and changes a value, dying on the way.
[[noreturn]] void ChangeAndDie(const std::string& root, int point) {
    // The fork copied the parent's loaded registry, so the child drops that copy and starts again
    // from the file with a handle of its own.
    RegistryUnload();
    FsSetRoot(root);
    RegKey* key = nullptr;
    // _exit() skips exit handlers and destructors, so the child neither runs the test's
    // TearDown(), which would delete the parent's folder, nor flushes copied output twice.
    if (RegistryLoad(kRegistryPath) != kRegOk) _exit(10);
    if (RegOpenKey(kRegLocalMachine, "Crash", &key) != kRegOk) _exit(11);
    // Armed only after loading and opening, so that the write made by the next call is the one
    // that dies.
    RegistrySetCrashPointForTest(point);
    RegSetString(key, "Name", "after");
    _exit(0);  // the write never reached the crash point
}

class RegistryCrashTest : public RegistryTest, public testing::WithParamInterface<Crash> {};

TEST_P(RegistryCrashTest, AProcessDyingMidWriteLeavesAWholeFile) {
    const Crash& crash = GetParam();
    RegKey* key = Create("Crash");
    RegSetString(key, "Name", "before");
    // A value the child never touches; it must come through every crash point.
    RegSetNumber(key, "Old", 1);
    const std::string before = ReadHost(HostFile("registry.dat"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // ChangeAndDie() never returns, so the child cannot run on into the parent's checks.
    if (child == 0) ChangeAndDie(root_.string(), crash.point);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Shows that the child died at the crash point: a failed load or open, or a write that got
    // through, ends with 10, 11 or 0.
    ASSERT_EQ(WEXITSTATUS(status), kRegCrashExitCode);

    // Reads as an empty string when the rename has already taken the file away.
    const std::string temporary = ReadHost(HostFile("registry.dat.tmp"));
    EXPECT_EQ(std::filesystem::exists(HostFile("registry.dat.tmp")), crash.temporaryLeft);
    if (crash.point == kRegCrashMidWrite) {
        // "after" is one byte shorter than "before" and the checksum has a fixed width, so a
        // complete new file would have before.size() - 1 bytes. Anything less was cut off.
        EXPECT_LT(temporary.size(), before.size() - 1);
    }
    if (crash.point == kRegCrashBeforeRename) {
        EXPECT_NE(temporary.find("\"after\""), std::string::npos);
    }
    // After the rename the file already holds the new content; the reload below checks that case
    // by its values.
    if (!crash.changeSurvives) {
        EXPECT_EQ(ReadHost(HostFile("registry.dat")), before);
    }

    Reload();
    // The leftover temporary file is cleared away by loading, not by the next write.
    EXPECT_FALSE(std::filesystem::exists(HostFile("registry.dat.tmp")));
    key = Open("Crash");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(StringOf(key, "Name"), crash.changeSurvives ? "after" : "before");
    EXPECT_EQ(NumberOf(key, "Old"), 1u);

    // Recovery has to leave a registry that can still be changed and saved.
    ASSERT_EQ(RegSetString(key, "Name", "later"), kRegOk);
    Reload();
    EXPECT_EQ(StringOf(Open("Crash"), "Name"), "later");
}

INSTANTIATE_TEST_SUITE_P(Crashes, RegistryCrashTest, testing::ValuesIn(kCrashes),
                         [](const testing::TestParamInfo<Crash>& info) { return info.param.name; });

}  // namespace
