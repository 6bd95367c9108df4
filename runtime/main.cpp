// The host's entry: lays out the instrument's root, brings up the simulated
// board, then hands over to the instrument's own entry.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/board/board_socket.h"
#include "platform/fpga/fpga_device.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/registry/registry.h"
#include "platform/screen/screen.h"
#include "runtime/instrument_status.h"
#include "runtime/program_entry.h"
#include "runtime/ui_command.h"
#include "ui/shell/app.h"

namespace {

struct Options {
    std::string root = "instrument";
    ScreenMode screen = ScreenMode::None;
    int model = 580;
    int portOffset = 0;
};

void PrintUsage() {
    fprintf(stderr, "usage: qes580 [--root DIR] [--screen none|window] [--model 580|560] [--port-offset N]\n");
}

bool ParseInteger(const char* text, int* value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0 || parsed > 65535) return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            fprintf(stderr, "qes580: %s needs a value\n", name.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (name == "--root") {
            options->root = value;
        } else if (name == "--screen") {
            std::string error;
            if (!ParseScreenMode(value, &options->screen, &error)) {
                fprintf(stderr, "qes580: --screen: %s\n", error.c_str());
                return false;
            }
        } else if (name == "--model") {
            if (!ParseInteger(value, &options->model) || (options->model != 580 && options->model != 560)) {
                fprintf(stderr, "qes580: --model must be 580 or 560\n");
                return false;
            }
        } else if (name == "--port-offset") {
            // The highest instrument port (8181) must stay a valid port.
            if (!ParseInteger(value, &options->portOffset) || options->portOffset > 65535 - 8181) {
                fprintf(stderr, "qes580: --port-offset must be 0 to %d\n", 65535 - 8181);
                return false;
            }
        } else {
            fprintf(stderr, "qes580: unknown option %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    fprintf(stderr, "qes580: cannot create %s: %s\n", path.c_str(), strerror(errno));
    return false;
}

// A new instrument has its flash disk and an SD card; the USB key is
// inserted by creating its folder.
bool LayOutRoot(const std::string& root) {
    return MakeFolder(root) && MakeFolder(root + "/FlashDisk") && MakeFolder(root + "/SD card");
}

// The keys that the operating system's image holds before the program runs.
void SeedPlatformKeys() {
    for (const char* path : {"\\Comm\\HTTPD\\VROOTS", "\\SOFTWARE\\Microsoft\\Shell"}) {
        RegKey* key = nullptr;
        if (RegOpenKey(kRegLocalMachine, path, &key) == kRegOk) {
            RegCloseKey(key);
            continue;
        }
        if (RegCreateKey(kRegLocalMachine, path, &key) == kRegOk) RegCloseKey(key);
    }
}

bool BringUpBoard(const Options& options) {
    BoardReset();
    BoardConfig config;
    std::string error;
    if (!BoardLoadConfig(options.root + "/board.json", &config, &error)) {
        fprintf(stderr, "qes580: board.json: %s\n", error.c_str());
        return false;
    }
    BoardApplyConfig(config);
    BoardSetInputLevel(kPinModelInput, options.model == 560 ? 1 : 0);
    FpgaPowerOn();
    RegisterInstrumentStatus();
    ScreenRegisterBoardCommands();
    if (!BoardStartControlSocket(options.root + "/board.sock")) {
        fprintf(stderr, "qes580: cannot open the board socket in %s\n", options.root.c_str());
        return false;
    }
    return true;
}

sigset_t gShutdownSignals;

// SIGINT and SIGTERM are the host's way of switching the instrument off:
// they lead into the instrument's own shutdown, through the host window.
uint32_t SignalWatchThread(void*) {
    int signal = 0;
    sigwait(&gShutdownSignals, &signal);
    while (!PostCloseToMainWindow()) OsSleep(10);  // the window exists only after start-up
    return 0;
}

void WatchShutdownSignals() {
    sigemptyset(&gShutdownSignals);
    sigaddset(&gShutdownSignals, SIGINT);
    sigaddset(&gShutdownSignals, SIGTERM);
    // Blocked before any thread exists, so that only the watcher takes them.
    pthread_sigmask(SIG_BLOCK, &gShutdownSignals, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    if (!LayOutRoot(options.root)) return 1;
    ScreenSetRequestedMode(options.screen);
    WatchShutdownSignals();
    FsSetRoot(options.root);
    OsSetPortOffset(options.portOffset);
    RegistryLoad("\\FlashDisk\\registry.dat");
    SeedPlatformKeys();
    if (!BringUpBoard(options)) return 1;
    OsThread* watcher = OsCreateThread("SignalWatch", SignalWatchThread, nullptr, false);
    if (!watcher) return 1;
    return WinMain(0, 0, "", 1);
}
