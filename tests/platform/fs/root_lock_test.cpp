#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "fs_temp_root.h"
#include "platform/fs/root_lock.h"

namespace {

using RootLockTest = FsTempRoot;

// Another process's lock is stood in by a lock on a description of the
// file's own: flock refuses a second description as it refuses a second
// process. The lock of this process lasts to its end, so one test walks
// the holder cases before it takes it.
TEST_F(RootLockTest, AHeldRootIsRefusedWithItsHolderThenTakenOnceFree) {
    const std::string path = Host("qes580.lock").string();
    const struct {
        const char* contents;
        long holder;
    } held[] = {{"4242\n", 4242}, {"", 0}, {"42x\n", 0}};
    for (const auto& c : held) {
        SCOPED_TRACE(c.contents);
        WriteHostFile("qes580.lock", c.contents);
        const int other = open(path.c_str(), O_RDWR);
        ASSERT_GE(other, 0);
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        long holder = -2;
        std::string error;
        EXPECT_FALSE(FsLockRoot(Host("").string(), &holder, &error));
        EXPECT_EQ(holder, c.holder);
        EXPECT_EQ(ReadHostFile("qes580.lock"), c.contents) << "the holder's file is left as it is";
        close(other);
    }

    long holder = -2;
    std::string error;
    ASSERT_TRUE(FsLockRoot(Host("").string(), &holder, &error)) << error;
    EXPECT_EQ(ReadHostFile("qes580.lock"), std::to_string(getpid()) + "\n");
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the root stays locked";
    close(other);
}

}  // namespace
