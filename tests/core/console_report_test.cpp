// Whether the instrument's servers have settled: what `ready` waits for, so
// that a client acting on it finds every port served.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/console_report.h"

namespace {

// Each case names servers of its own: the servers are the process's.
struct SettleCase {
    const char* what;
    void (*settle)(const char* name);
};

class ServersSettled : public ::testing::TestWithParam<SettleCase> {};

TEST_P(ServersSettled, OnceEveryServerStartingHasAnOutcome) {
    const std::string first = std::string("first-") + GetParam().what;
    const std::string second = std::string("second-") + GetParam().what;
    ConsoleServerStarting(first.c_str());
    ConsoleServerStarting(second.c_str());
    EXPECT_FALSE(ConsoleServersSettled());
    GetParam().settle(first.c_str());
    EXPECT_FALSE(ConsoleServersSettled()) << "one server still starting";
    GetParam().settle(second.c_str());
    EXPECT_TRUE(ConsoleServersSettled());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ServersSettled,
    ::testing::Values(SettleCase{"bound", [](const char* name) { ConsoleServerBound(name, 23); }},
                      SettleCase{"refused", [](const char* name) { ConsoleServerRefused(name, 23, EADDRINUSE, "retrying"); }},
                      SettleCase{"left", [](const char* name) { ConsoleServerLeft(name); }}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.what); });

}  // namespace
