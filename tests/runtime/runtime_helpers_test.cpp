// SetSharedWord: a setting stored under the data mutex.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"
#include "runtime/runtime_helpers.h"

namespace {

class SharedWordStore : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gDataMutex;
        gDataMutex = OsCreateMutex();
    }
    void TearDown() override {
        OsDestroyMutex(gDataMutex);
        gDataMutex = saved_;
    }
    OsMutex* saved_ = nullptr;
};

TEST_F(SharedWordStore, StoresTheWordAndGivesTheLockBack) {
    float span = 1.0f;
    SetSharedFloat(&span, 3.33f);
    EXPECT_EQ(span, 3.33f);
    uint32_t word = 0;
    SetSharedWord(&word, 0x12345678u);
    EXPECT_EQ(word, 0x12345678u);
    // Nothing stored for no target, and the mutex is free afterwards.
    SetSharedWord(nullptr, 7);
    ASSERT_EQ(OsWaitForMutex(gDataMutex, 0), kOsWaitSignaled);
    OsReleaseMutex(gDataMutex);
}

}  // namespace
