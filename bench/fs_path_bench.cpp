// Cost of mapping an instrument path to its host file, paid on every open.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/instrument_fs.h"

namespace {

namespace fs = std::filesystem;

// An SD card as a recording session leaves it: a few folders and a records
// folder holding some dozens of files.
class CardRoot {
public:
    CardRoot() {
        std::string pattern = (fs::temp_directory_path() / "qes_fs_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        const fs::path card = base_ / "SD card";
        for (const char* folder : {"Setups", "Screens", "Exports", "Records"}) fs::create_directories(card / folder);
        fs::create_directories(base_ / "FlashDisk");
        for (int i = 1; i <= 40; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Test%04d.rec", i);
            std::ofstream(card / "Records" / name) << "r";
        }
        FsSetRoot(base_.string());
    }
    ~CardRoot() {
        if (!base_.empty()) fs::remove_all(base_);
    }
    bool ready() const { return !base_.empty(); }

private:
    fs::path base_;
};

CardRoot& Root() {
    static CardRoot root;
    return root;
}

void ResolveLoop(benchmark::State& state, const char* path) {
    if (!Root().ready()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string host;
    for (auto _ : state) {
        FsError error = FsResolvePath(path, &host);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(host.data());
    }
}

// Every component spelt differently from the host: each one scans its folder.
void BM_FsResolveMixedCase(benchmark::State& state) { ResolveLoop(state, "\\sd card\\RECORDS\\test0001.REC"); }
// Spelt as on the host: each component is found at the first look.
void BM_FsResolveExactCase(benchmark::State& state) { ResolveLoop(state, "\\SD card\\Records\\Test0001.rec"); }
// A file about to be created: the whole records folder is scanned in vain.
void BM_FsResolveNewFile(benchmark::State& state) { ResolveLoop(state, "\\SD card\\records\\Test0041.rec"); }

BENCHMARK(BM_FsResolveMixedCase);
BENCHMARK(BM_FsResolveExactCase);
BENCHMARK(BM_FsResolveNewFile);

}  // namespace
