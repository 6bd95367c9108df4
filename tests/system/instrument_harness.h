#pragma once

// The built program run as a lab runs the instrument: a separate process on a
// root of its own, reached only through the board socket, the network ports,
// the files on the root and /proc. Nothing here links with the program.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/port_lease.h"

class InstrumentProcess {
public:
    // name: the log file's name in the work folder, to tell two instruments apart.
    explicit InstrumentProcess(const std::string& name = "qes580");
    ~InstrumentProcess();
    InstrumentProcess(const InstrumentProcess&) = delete;
    InstrumentProcess& operator=(const InstrumentProcess&) = delete;

    // The root does not exist until a file is placed or the program creates it.
    const std::filesystem::path& root() const { return root_; }
    int portOffset() const { return portOffset_; }
    int Port(int instrumentPort) const { return instrumentPort + portOffset_; }
    pid_t pid() const { return pid_; }

    // relativePath is below the root, e.g. "board.json" or "FlashDisk/x.reg".
    void PlaceFile(const std::string& relativePath, const std::string& contents);

    // Start only spawns, so that several instruments come up at once;
    // WaitReady waits for `ready=1`. Either fails with the program's log.
    // Start may be called again once the program has exited (same root).
    ::testing::AssertionResult Start(const std::vector<std::string>& extraArguments = {});
    ::testing::AssertionResult WaitReady(int timeoutMs = 30000);
    ::testing::AssertionResult StartAndWaitReady(
        const std::vector<std::string>& extraArguments = {});
    // Starts and stops the instrument once, so that it writes its setup
    // file, and gives that file with no input or function channel recorded:
    // the start of a lab's own setup, placed again before the next start.
    ::testing::AssertionResult FreshSetupWithoutChannels(std::string* setup);

    // One line to the board socket, its one answer line back (without LF).
    // A broken link is reported as a test failure and answered with "".
    std::string Command(const std::string& line);
    // A command whose answer is a list ("ok N" and N more lines, as `tree`):
    // the N lines; empty (and a failure) unless it answers "ok N".
    std::vector<std::string> ListCommand(const std::string& line);
    // Any command's whole answer: its line, followed by the N lines of a
    // list when the line is "ok N".
    std::vector<std::string> Answer(const std::string& line);
    // The key=value pairs of `status`; empty (and a failure) unless it answers "ok".
    std::map<std::string, std::string> Status();

    // Every wait of a test is for a state the instrument shows, with this
    // one generous deadline: a loaded machine slows the instrument down, it
    // never makes a state come that would not come.
    static constexpr int kWaitMs = 30000;
    // A poll of a test's own under the one deadline:
    //   for (InstrumentProcess::Deadline d; d.Pending() && !done; d.Pause()) done = ...;
    class Deadline {
    public:
        explicit Deadline(int timeoutMs = kWaitMs);
        bool Pending() const;
        // A short breath between two looks at the instrument.
        void Pause() const;

    private:
        std::chrono::steady_clock::time_point end_;
    };
    // Asks state() every few milliseconds until it holds.
    bool WaitUntil(const std::function<bool()>& state, int timeoutMs = kWaitMs);
    // Until `status` answers key=value.
    bool WaitStatus(const std::string& key, const std::string& value, int timeoutMs = kWaitMs);
    // Until the main loop has made `passes` more passes (`status`
    // loop_passes): what a pass picks up is done.
    bool WaitLoopPasses(int passes = 2, int timeoutMs = kWaitMs);
    // Until `status` names page as the one shown.
    bool WaitPage(int page, int timeoutMs = kWaitMs);
    // A slow medium stalls nothing else: once an access of it waits (`status`
    // waiting, "sd_waiting" or "usb_waiting", not 0), the tick and the frames
    // move on by a second's 200 passes and the screen goes to page, all
    // while that access still waits.
    ::testing::AssertionResult MovesOnWhileMediumWaits(const std::string& waiting, int page);
    // Until a line of the `tree` holds text (" btnOk ", "\"Done\"", ...).
    bool WaitTreeHas(const std::string& text, int timeoutMs = kWaitMs);
    // Until it holds none.
    bool WaitTreeLacks(const std::string& text, int timeoutMs = kWaitMs);
    // The tree line of the element of that name that a finger can touch:
    // visible and at least 44 px each way (of two of one name, a page's and
    // the value strip's beside it, the one shown); "" when there is none.
    std::string ShownLine(const std::string& name);
    bool WaitShown(const std::string& name, int timeoutMs = kWaitMs);

    // After "*LOC" or the end of a link: until the link is in local mode
    // (`status` remote=0) and the status bar has taken away the cover that
    // locks the screen in remote mode, so that the screen takes touches.
    bool WaitLocal(int timeoutMs = kWaitMs);

    // Until no pop-up window fades in or out (`status` fading=0): a window
    // opening or closing refuses to open another.
    bool WaitSettled(int timeoutMs = kWaitMs);

    // "X Y", the middle of a tree line's box @x,y,w,h; "" when it has none.
    static std::string CentreOf(const std::string& treeLine);
    // Once the screen is settled (WaitSettled), a finger down at "X Y" and
    // up again. Succeeds when both answers say the user interface took the
    // touch; a refused touch is a failure that names what the instrument
    // answered.
    ::testing::AssertionResult TapAt(const std::string& point);
    ::testing::AssertionResult TapAt(int x, int y);
    // A finger on the middle of the element a tree line describes.
    ::testing::AssertionResult TapLine(const std::string& treeLine);
    // Waits until the element is shown (ShownLine), then touches its middle.
    ::testing::AssertionResult TapWhenShown(const std::string& name, int timeoutMs = kWaitMs);
    // The same, under the name the first tests used.
    ::testing::AssertionResult TouchElement(const std::string& name);

    std::vector<std::string> ThreadNames() const;
    std::string Log() const;
    bool Running();

    // The exit status (exit code, or 128 + signal), or -1 while it still runs
    // after timeoutMs. For programs that end by themselves (the power key).
    int WaitExit(int timeoutMs);
    // Sends the signal and waits; on time-out kills it with SIGKILL and fails.
    int Stop(int signal = SIGTERM, int timeoutMs = kWaitMs);

private:
    bool Connect(std::string* error);
    void Disconnect();
    bool Exchange(const std::string& line, std::string* answer, std::string* error);
    bool ReadLine(std::string* line, std::string* error);
    bool ConnectionIsOpen();
    bool ReapIfExited(int* exitStatus);
    ::testing::AssertionResult Failure(const std::string& what) const;

    std::unique_ptr<PortLease> ports_;
    std::filesystem::path work_;
    std::filesystem::path root_;
    std::filesystem::path log_;
    int portOffset_ = 0;
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    int socket_ = -1;
    std::string received_;  // bytes after the last answer line
};

// Reading the lines of `tree`: "depth Type name visibility ["text"] @x,y,w,h".
//
// The depth the line starts with.
int DepthOf(const std::string& treeLine);
// The line's box, from its closing " @x,y,w,h"; false when it has none.
bool BoxOf(const std::string& treeLine, int* x, int* y, int* w, int* h);
// False for an element laid out without a size (@0,0,0,0).
bool HasSize(const std::string& treeLine);
struct TreeElement {
    std::string type, name, text;
    bool visible = false;
    int depth = 0, x = 0, y = 0, w = 0, h = 0;
};
// The line's fields; what a line lacks keeps its default.
TreeElement ParseTreeLine(const std::string& treeLine);
// The lines of the last shown user control of that class, itself first,
// without the collapsed elements and what they hold; empty when none shows.
std::vector<std::string> ShownWindow(const std::vector<std::string>& tree, const std::string& className);

// A lab at the screen of one instrument: the windows it reads in `tree` and
// the fingers it puts on their elements, each looked for once no window
// fades in or out, so that a window just opened is read where it stands.
class ScreenLab {
public:
    explicit ScreenLab(const char* name) : process_(name) {}
    InstrumentProcess& process() { return process_; }

    // ShownWindow of the tree as it stands.
    std::vector<std::string> Window(const std::string& className);
    bool WaitWindow(const std::string& className, bool shown, int timeoutMs = InstrumentProcess::kWaitMs);
    // A finger on the named element of the window, or on the first element
    // with a size whose text is text.
    bool Tap(const std::string& className, const std::string& name);
    bool TapText(const std::string& className, const std::string& text);
    // Types on the text keyboard: each character on the page that shows it.
    bool Type(const std::string& text);

protected:
    InstrumentProcess process_;
};
