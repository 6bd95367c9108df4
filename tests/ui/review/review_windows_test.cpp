// The block and file read window and the playback load window: what each
// shows by the stored run and the review source, the block number's range,
// the data file's path and the replace question, the play question and
// the load with and without its set-up.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "acquisition/acq_memory.h"
#include "acquisition/run_programming.h"
#include "core/instrument_locks.h"
#include "display/ft_page_state.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "platform/fs/instrument_media.h"
#include "core/file_layer.h"
#include "tests/ui/functions/screen_fixture.h"
#include "ui/files/wnd_fichier.h"
#include "ui/review/wnd_bloc_fichier.h"
#include "ui/review/wnd_play.h"
#include "ui/shell/message_services.h"
#include "ui/files/file_paths.h"

namespace {

// Each test gets its own temporary directory as the root of the instrument's file system, with an
// "SD card" folder in it. A path such as "\\SD card\\Old" then lands on the host's disk, where
// std::filesystem can create the file beforehand and look for it afterwards.
class ReviewWindows : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and root_
        // may be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "qes_review_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "SD card");
        FsSetRoot(root_.string());
        // These globals outlive a test. A mark or a source left by an earlier one would change
        // which buttons the windows show, so every test starts with no stored run, source 0 and
        // block 1.
        gStoredAcquisitionMark = 0;
        gReadSource = 0;
        gLastBlockIndex = 0;
        gReviewBlockNumber = 1;
        gFileManagerExitPressed = 0;
        gAttentionCountdown = 0;
    }
    // The base fixture is taken down first, while the directory still exists; the directory goes
    // last. The file path is cleared here and not in SetUp, so a test that sets it leaves nothing
    // to the next.
    void TearDown() override {
        ScreenFixture::TearDown();
        gStoredAcquisitionMark = 0;
        gReadSource = 0;
        gCurrentFilePath[0] = 0;
        gAttentionCountdown = 0;
        std::filesystem::remove_all(root_);
    }
    // The file window answered: the write goes on once it is gone.
    static void AnswerFileWindow() {
        Answer();
        // The write is resumed from a timer, not from the file window's own answer. The tick
        // therefore has to come after Answer(), and whatever it opens or queues can be checked
        // only once this helper returns.
        Tick(kTimerWriteAnswer);
        Settle();
        Dispatch();
        Layout();
    }
    std::filesystem::path root_;
};

// One row of the visibility rule: the two inputs, then whether the block controls (children 0 to
// 3) and the write button (child 5) are expected.
struct ShownCase {
    int32_t mark;
    uint8_t source;
    bool block, write;
};
// The block controls need a non-zero mark. The write button needs a non-zero mark or source 2: {0,
// 2} shows the write without the block, while {0, 1} shows neither.
const ShownCase kShownCases[] = {
    {0, 0, false, false}, {0, 2, false, true}, {1234, 0, true, true}, {4321, 2, true, true}, {0, 1, false, false},
};

TEST_F(ReviewWindows, TheButtonsFollowTheStoredRunAndTheSource) {
    for (const ShownCase& c : kShownCases) {
        gStoredAcquisitionMark = c.mark;
        gReadSource = c.source;
        Open(kBlockFileWindow);
        for (int child = 0; child <= 3; ++child) EXPECT_EQ(Visible("grdBlocFichier", child), c.block) << c.mark;
        // Reading a file depends on neither the mark nor the source, so its button is expected in
        // every row.
        EXPECT_TRUE(Visible("grdBlocFichier", 4));
        EXPECT_EQ(Visible("grdBlocFichier", 5), c.write) << c.mark << " " << int(c.source);
        EXPECT_EQ(Text("grdBlocFichier", 4), u"Lire fichier");
        // The window is closed before the next row, so that each row is judged on a fresh opening
        // under its own mark and source.
        CloseAllPopups();
        Settle();
    }
}

TEST_F(ReviewWindows, TheBlockNumberRunsFromOneToTheLastBlockAndSurvivesTheWindow) {
    gStoredAcquisitionMark = 1234;
    // The last block is held as an index from 0 while the screen counts from 1, so index 2 allows
    // the numbers 1 to 3.
    gLastBlockIndex = 2;
    Open(kBlockFileWindow);
    const std::vector<uint8_t> before = SetupBytes();
    // The number already stands at 1, so the step down must leave it there.
    Press("grdBlocFichier", 2);
    EXPECT_EQ(gReviewBlockNumber.load(), 1);
    // Four steps up from 1 give 2, 3, 3, 3: the presses beyond the last block are absorbed.
    for (int i = 0; i < 4; ++i) Press("grdBlocFichier", 3);
    EXPECT_EQ(gReviewBlockNumber.load(), 3);
    EXPECT_EQ(Text("grdBlocFichier", 1), u"Numéro de bloc 3");
    // The block number is kept outside the set-up, so stepping it must not alter a single set-up
    // byte.
    EXPECT_TRUE(ChangedBytes(before).empty());
    // Choosing the block only queues the action, and the window stays open behind it.
    Press("grdBlocFichier", 0);
    EXPECT_EQ(Queued(SelectReviewBlockAction), 1);
    EXPECT_EQ(TopClass(), "Wnd_BlocFichier");
    CloseAllPopups();
    Settle();
    // A second opening shows 3 again because the number lives in gReviewBlockNumber and is not
    // reset when the window opens.
    Open(kBlockFileWindow);
    EXPECT_EQ(Text("grdBlocFichier", 1), u"Numéro de bloc 3");
}

TEST_F(ReviewWindows, TheDataFilePathTakesItsExtensionOnlyWhenItFits) {
    char out[kCurrentFilePathSize] = "unchanged";
    EXPECT_TRUE(BuildDataFilePath("\\SD card\\Data", false, out, sizeof out));
    EXPECT_STREQ(out, "\\SD card\\Data.rec");
    // The flag changes only the case of the extension: ".rec" when false, ".Rec" when true.
    EXPECT_TRUE(BuildDataFilePath("\\SD card\\Data", true, out, sizeof out));
    EXPECT_STREQ(out, "\\SD card\\Data.Rec");
    // The name takes the size less 5 characters, the extension 4 and the terminating zero 1, which
    // fills the buffer exactly.
    const std::string longest(kCurrentFilePathSize - 5, 'a');
    EXPECT_TRUE(BuildDataFilePath(longest.c_str(), false, out, sizeof out));
    // With one character more the result no longer fits. The function must then return false and
    // leave the output as it was, hence the marker text copied in just before.
    const std::string tooLong(kCurrentFilePathSize - 4, 'a');
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(BuildDataFilePath(tooLong.c_str(), false, out, sizeof out));
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(ReviewWindows, WritingAsksBeforeReplacingAndOnlyYesReplaces) {
    gReadSource = 2;
    // The file on disk carries the extension while the path in force does not, so the question
    // appears only if the extension is added before the look-up.
    std::ofstream(root_ / "SD card" / "Old.rec") << "old";
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\Old");
    for (uint8_t answer : {0, 1}) {
        Open(kBlockFileWindow);
        Press("grdBlocFichier", 5);
        EXPECT_EQ(TopClass(), "Wnd_Fichier");
        EXPECT_EQ(gFileManagerOpenMode, 0);
        EXPECT_EQ(gSavedState.ActiveUse, kDataFileUse);
        // The queue is emptied here so that the counts below cover only what the answers put in
        // it.
        ClearQueue();
        AnswerFileWindow();
        ASSERT_EQ(TopClass(), "Wnd_Attention");
        EXPECT_EQ(std::u16string(gAttentionText), u"Le fichier existe déjà\nRemplacer ?");
        EXPECT_EQ(gAttentionCountdown, 1);  // the question times out as a no
        // The result is stored before the window is answered, since the answer is what makes the
        // waiting write read it: 0 for no, 1 for yes.
        gAttentionResult = answer;
        Answer();
        EXPECT_EQ(FilledSlots(), 0);
        // The answer doubles as the expected count: no queues nothing, yes queues one replacement.
        // The plain export must not appear in either pass, as it belongs to names that are still
        // free.
        EXPECT_EQ(Queued(ReplaceAndExportReviewedDataAction), answer);
        EXPECT_EQ(Queued(ExportReviewedDataAction), 0);
        gAttentionCountdown = 0;
    }
}

TEST_F(ReviewWindows, ANewNameExportsAtOnceAndAnExitWritesNothing) {
    gReadSource = 2;
    // No New.rec exists in this test's directory, so the write has nothing to ask about and queues
    // the export directly.
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\New");
    Open(kBlockFileWindow);
    Press("grdBlocFichier", 5);
    ClearQueue();
    AnswerFileWindow();
    EXPECT_EQ(Queued(ExportReviewedDataAction), 1);
    EXPECT_EQ(FilledSlots(), 0);
    ClearQueue();
    Open(kBlockFileWindow);
    Press("grdBlocFichier", 5);
    // The file window was left by its exit button. The write must drop out without queueing
    // anything and must also put the flag back to 0, or the next write would be taken for an exit
    // too.
    gFileManagerExitPressed = 1;
    AnswerFileWindow();
    EXPECT_EQ(FilledSlots(), 0);
    EXPECT_EQ(gUiActionCount.load(), 0);
    EXPECT_EQ(gFileManagerExitPressed, 0);
}

TEST_F(ReviewWindows, AFailedDeletionKeepsTheOldFileAndWritesNothing) {
    std::ofstream(root_ / "SD card" / "Old.rec") << "old";
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\Old");
    Open(kBlockFileWindow);
    Press("grdBlocFichier", 5);
    AnswerFileWindow();
    gAttentionResult = 1;
    Answer();
    ClearQueue();
    // The card is protected only after the yes, so the failure falls on the deletion and not on
    // the question before it.
    FsSetMediumProtect(kFsSdCard, true);
    // The path is changed after the answer to serve as a witness: an export that started would put
    // its own path here.
    std::strcpy(gCurrentFilePath, "\\SD card\\Other");
    ReplaceAndExportReviewedDataAction();
    // This fixture's SetUp and TearDown do not touch the protection, so the test lifts it itself.
    FsSetMediumProtect(kFsSdCard, false);
    EXPECT_TRUE(std::filesystem::exists(root_ / "SD card" / "Old.rec"));
    // The export never started: the path in force is not the export's.
    EXPECT_STREQ(gCurrentFilePath, "\\SD card\\Other");
}

TEST_F(ReviewWindows, ThePlayQuestionNamesTheFileWithinFortyNineCharacters) {
    char out[100];
    FormatPlayQuestion("\\SD card\\FolderREC\\Run_0001.rec", out, sizeof out);
    EXPECT_STREQ(out, "Charger fichier :\nRun_0001.rec ?");
    // The heading with its line break takes 18 characters and the name 48, so with " ?" the text
    // would need 68. It is cut at 49 although the buffer holds 100: the limit is the function's
    // own. The 27 characters compared next are the 18 of the heading and "AVeryLong".
    FormatPlayQuestion("\\SD card\\AVeryLongRecordingNameThatGoesOnAndOnForever.rec", out, sizeof out);
    EXPECT_EQ(std::strlen(out), 49u);
    EXPECT_EQ(std::strncmp(out, "Charger fichier :\nAVeryLong", 27), 0);
    // Without a separator the whole text is the name; with a separator at the end the name is
    // empty.
    EXPECT_EQ(ExtractFileName("no_separator"), "no_separator");
    EXPECT_EQ(ExtractFileName("\\SD card\\"), "");
}

TEST_F(ReviewWindows, DecliningClosesBothWindowsAndHaltsTheReview) {
    // The flag is cleared first, so that the 1 found at the end can only come from declining.
    gReviewHalted = 0;
    gReadSource = 1;
    // Another window is opened under the play window, because declining has to close both; the
    // slot count goes from 2 to 0. The source stays at 1, as nothing was loaded.
    Open(11);
    Open(kPlaybackLoadWindow);
    ASSERT_EQ(FilledSlots(), 2);
    Press("grdPlay", 3);
    Settle();
    EXPECT_EQ(FilledSlots(), 0);
    EXPECT_EQ(gReviewHalted.load(), 1);
    EXPECT_EQ(gReadSource, 1);
}

TEST_F(ReviewWindows, WithoutAChosenFileThePlayWindowSaysSoAndOffersNoLoad) {
    // A path that ends in its separator names a folder and no file, so it must read like an empty
    // path: "Pas de fichier" and a disabled load button.
    const struct {
        const char* path;
        const char16_t* question;
        bool load;
    } kCases[] = {
        {"", u"Charger fichier :\nPas de fichier", false},
        {"\\SD card\\", u"Charger fichier :\nPas de fichier", false},
        {"\\SD card\\Run_0001.rec", u"Charger fichier :\nRun_0001.rec ?", true},
    };
    for (const auto& c : kCases) {
        std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", c.path);
        Open(kPlaybackLoadWindow);
        EXPECT_EQ(Text("grdPlay", 0), c.question) << c.path;
        auto load = Named<IXRButton>("btngrdPlay_2");
        ASSERT_TRUE(load);
        bool enabled = false;
        load->GetIsEnabled(&enabled);
        EXPECT_EQ(enabled, c.load) << c.path;
        CloseAllPopups();
        Settle();
    }
    gCurrentFilePath[0] = 0;
}

// A busy machine's main loop can hold the data lock for a while when a
// window opens: the window waits for it as every reader of the screens
// does, rather than showing no file, no stored run and no load.
TEST_F(ReviewWindows, OpenedWhileTheDataLockIsBusyTheyShowWhatItGuards) {
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\Run_0001.rec");
    gStoredAcquisitionMark = 1234;
    gReadSource = 2;
    for (const int window : {kPlaybackLoadWindow, kBlockFileWindow}) {
        // The flag is raised once the thread owns the lock. Without waiting for it, Open could run
        // first and the test would pass without any contention.
        std::atomic<bool> held{false};
        std::thread mainLoop([&] {
            OsMutexLock hold(gDataMutex, kOsInfinite);
            held = true;
            // The lock is held for 600 ms, so a window that gave up sooner would open without the
            // file, the run and the load checked below.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        });
        while (!held) std::this_thread::yield();
        Open(window);
        // The thread refers to a variable of this loop pass, so it has to be joined before the
        // pass ends; destroying a joinable std::thread would end the program.
        mainLoop.join();
        if (window == kPlaybackLoadWindow) {
            EXPECT_EQ(Text("grdPlay", 0), u"Charger fichier :\nRun_0001.rec ?");
            bool enabled = false;
            Named<IXRButton>("btngrdPlay_2")->GetIsEnabled(&enabled);
            EXPECT_TRUE(enabled) << "the load is offered";
        } else {
            EXPECT_TRUE(Visible("grdBlocFichier", 0)) << "the stored run's block";
            EXPECT_TRUE(Visible("grdBlocFichier", 5)) << "the write of the data";
        }
        CloseAllPopups();
        Settle();
    }
    gCurrentFilePath[0] = 0;
}

TEST_F(ReviewWindows, LoadingAFileThatCannotBeReadLeavesNoReviewAndClearsTheSetUpFlag) {
    std::ofstream(root_ / "SD card" / "Bad.rec") << "not a recording";
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\Bad.rec");
    // The source starts at 2, so the 0 expected below shows that the failed load itself ended the
    // review.
    gReadSource = 2;
    Open(11);
    Open(kPlaybackLoadWindow);
    EXPECT_EQ(Text("grdPlay", 0), u"Charger fichier :\nBad.rec ?");
    auto box = Named<IXRCheckBox>("chkgrdPlay_1");
    ASSERT_TRUE(box);
    // The set-up box is clicked before the load, so the option has been touched and its return to
    // 0 means something.
    box->OnClick();
    Press("grdPlay", 2);
    Settle();
    Dispatch();
    EXPECT_EQ(FilledSlots(), 0);
    EXPECT_EQ(gReadSource, 0);
    EXPECT_EQ(gSavedState.OpenFileOption, 0);
    EXPECT_NE(gRecordingStatus.load(), 0);
    // The chart page of the start-page setting is shown all the same.
    EXPECT_EQ(gCurrentPageId.load(), 10);
}

TEST_F(ReviewWindows, FitInEveryLanguage) {
    // With a stored run the block controls and the write button are shown as well, so the check
    // measures the fullest form of the window.
    gStoredAcquisitionMark = 1234;
    ExpectFitsInEveryLanguage("block_file_window_", [] { Open(kBlockFileWindow); });
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\FolderREC\\File_Record_0001.rec");
    ExpectFitsInEveryLanguage("play_window_", [] { Open(kPlaybackLoadWindow); });
}

}  // namespace
