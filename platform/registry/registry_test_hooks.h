// For the registry's own tests only: lets a test process die at a chosen
// moment of a file write, as a power cut would, to prove that the file on the
// flash disk is always whole.
#pragma once

enum RegCrashPoint {
    kRegNoCrash = 0,
    // The temporary file is written and synced; the rename has not happened.
    kRegCrashBeforeRename = 1,
    // The rename has happened; the folder has not been synced.
    kRegCrashAfterRename = 2,
    // Half of the temporary file is written.
    kRegCrashMidWrite = 3,
};

// The process calls _exit(kRegCrashExitCode) when the next write reaches `point`.
constexpr int kRegCrashExitCode = 3;
void RegistrySetCrashPointForTest(int point);
