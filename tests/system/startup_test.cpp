#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/system/instrument_harness.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct TickReading {
    long long passes = -1;
    Clock::time_point at;
};

// The reading is placed halfway through the round trip that fetched it.
TickReading ReadTickPasses(InstrumentProcess& instrument) {
    Clock::time_point before = Clock::now();
    std::map<std::string, std::string> status = instrument.Status();
    Clock::time_point after = Clock::now();
    TickReading reading;
    reading.at = before + (after - before) / 2;
    auto found = status.find("tick_passes");
    if (found == status.end()) {
        ADD_FAILURE() << "status has no tick_passes";
        return reading;
    }
    reading.passes = std::stoll(found->second);
    return reading;
}

}  // namespace

TEST(SystemStartup, FirstStartCreatesFlashDiskAndSdCardButNoUsbKey) {
    InstrumentProcess instrument;
    ASSERT_FALSE(fs::exists(instrument.root())) << "the program is to create its root itself";
    ASSERT_TRUE(instrument.StartAndWaitReady());

    EXPECT_TRUE(fs::is_directory(instrument.root() / "FlashDisk"));
    EXPECT_TRUE(fs::is_directory(instrument.root() / "SD card"));
    EXPECT_FALSE(fs::exists(instrument.root() / "USB HD")) << "no USB key until one is inserted";
    EXPECT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();
}

TEST(SystemStartup, RunsTheNamedThreadsWithTheUserInterfaceFirst) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());

    std::vector<std::string> names = instrument.ThreadNames();
    for (const char* expected : {"HardwareTick", "MainLoop", "UserInterface"}) {
        EXPECT_TRUE(Contains(names, expected)) << "no thread named " << expected;
    }
    std::ifstream comm("/proc/" + std::to_string(instrument.pid()) + "/comm");
    std::string firstThread;
    std::getline(comm, firstThread);
    EXPECT_EQ(firstThread, "UserInterface");
    EXPECT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();
}

TEST(SystemStartup, HardwareTickRunsAtAboutTwoHundredPassesASecond) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());

    TickReading first = ReadTickPasses(instrument);
    // The tick's own rate is what is measured, over five seconds: a busy
    // machine's stall of the tick or of the reads at either end stays well
    // inside the band.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    TickReading second = ReadTickPasses(instrument);
    ASSERT_GE(first.passes, 0);
    ASSERT_GE(second.passes, 0);
    double seconds = std::chrono::duration<double>(second.at - first.at).count();
    double perSecond = static_cast<double>(second.passes - first.passes) / seconds;
    // A wide band: the machine may be loaded; 200 is one pass every 5 ms.
    EXPECT_GE(perSecond, 150.0) << (second.passes - first.passes) << " passes in " << seconds << " s";
    EXPECT_LE(perSecond, 250.0) << (second.passes - first.passes) << " passes in " << seconds << " s";
    EXPECT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();
}

TEST(SystemStartup, SigintAlsoEndsItWithCodeZero) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_EQ(instrument.Stop(SIGINT), 0) << instrument.Log();
}

// A moment of start-up, as the instrument shows it: what must exist on its
// root before the signal is sent (nothing: at once after the spawn).
struct SignalMoment {
    const char* name;
    const char* onRoot;  // nullptr: at once; "" : once ready
    bool saved;          // the shutdown line follows, exit code 0
};

// Ctrl-C at any moment of start-up switches the instrument off: before the
// program's first instruction the host ends it; from then on the signal is
// held until the shutdown can save what was loaded, and said.
TEST(SystemStartup, SigintAtEveryMomentOfStartUpSwitchesItOff) {
    const SignalMoment moments[] = {
        {"spawned", nullptr, false},
        {"root locked", "qes580.lock", true},
        {"board socket open", "board.sock", true},
        {"ready", "", true},
    };
    for (const SignalMoment& moment : moments) {
        SCOPED_TRACE(moment.name);
        InstrumentProcess instrument(std::string("sigint-") + (moment.onRoot ? moment.onRoot : "spawned"));
        ASSERT_TRUE(instrument.Start());
        if (moment.onRoot != nullptr && *moment.onRoot == 0) {
            ASSERT_TRUE(instrument.WaitReady());
        } else if (moment.onRoot != nullptr) {
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (!fs::exists(instrument.root() / moment.onRoot) && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ASSERT_TRUE(fs::exists(instrument.root() / moment.onRoot)) << instrument.Log();
        }
        const int status = instrument.Stop(SIGINT, 30000);
        if (moment.saved) {
            EXPECT_EQ(status, 0) << instrument.Log();
            EXPECT_NE(instrument.Log().find("qes580: settings saved; exit code 0\n"), std::string::npos)
                << instrument.Log();
        } else {
            EXPECT_TRUE(status == 0 || status == 128 + SIGINT) << status << "\n" << instrument.Log();
        }
    }
}

TEST(SystemStartup, RestartsOnTheRootItLeft) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    ASSERT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();

    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_TRUE(fs::is_directory(instrument.root() / "FlashDisk"));
    EXPECT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();
}

TEST(SystemStartup, TwoInstrumentsRunSideBySide) {
    InstrumentProcess first("first");
    InstrumentProcess second("second");
    ASSERT_NE(first.root(), second.root());
    for (int port : {23, 502, 8080, 8181}) {
        for (int otherPort : {23, 502, 8080, 8181}) {
            ASSERT_NE(first.Port(port), second.Port(otherPort));
        }
    }

    // Both are spawned before either is waited for, so that they start at once.
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(first.WaitReady());
    ASSERT_TRUE(second.WaitReady());

    EXPECT_EQ(first.Stop(SIGTERM), 0) << first.Log();
    EXPECT_EQ(second.Status()["ready"], "1") << "the second must not go down with the first";
    EXPECT_EQ(second.Stop(SIGTERM), 0) << second.Log();
}

TEST(SystemStartup, Model560StartsAndStopsCleanly) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady({"--model", "560"}));
    EXPECT_EQ(instrument.Stop(SIGTERM), 0) << instrument.Log();
}
