// The configuration file saves, the reset, the bench mode and the setup
// printout on a temporary root with the real file layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquisition/trace_ring.h"
#include "core/melody_request.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/ui_message_log.h"
#include "display/annotation_grid.h"
#include "display/paper_drive.h"
#include "menus/configuration_actions.h"
#include "platform/fs/instrument_media.h"
#include "core/file_layer.h"
#include "support/temp_root.h"

namespace {

// Accented letters are single Latin-1 bytes, not UTF-8, and must match the posted text byte for
// byte.
constexpr char kRunningText[] = "Arr\xEAter le trac\xE9 ou l'acquisition";

// Takes the logged messages out of the log, so a second call within a test sees only what was
// posted since the first.
std::string Messages() {
    std::string all;
    for (const LoggedUiCommand& message : TakeLoggedUiCommands()) all += message.text + "\n";
    return all;
}

// The saves go through the real file layer into a temporary root, and report through
// gRecordingStatus and the message log. Both are reset before each test, along with the states
// that would make an action be refused as running. gSetup and gSavedState are copied first and put
// back at the end, since tests alter the title and the run states.
class ConfigurationActions : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        state_ = gSavedState;
        // Medium faults are set through free functions and do not belong to the temporary root, so
        // they are cleared on both sides of each test.
        FsClearMediumFaults();
        gSavedState.Language = 0;
        gSavedState.AcquisitionState = 0;
        gSavedState.ChartRunState = 0;
        memcpy(gSetup.Title, "Saved title", 11);
        gRecordingStatus = 0;
        TakeLoggedUiCommands();
    }
    void TearDown() override {
        // Closes a recording file that a failing save may have left open.
        CloseDataFile(&gRecordingFile);
        FsClearMediumFaults();
        gRecordingStatus = 0;
        gSetup = setup_;
        gSavedState = state_;
    }
    // Saves under a name; the path buffer has room for the extension.
    uint8_t Save(const char* path) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%s", path);
        // The function needs a writable buffer because it adds ".cnf" to the path in place; a
        // string literal could not be passed.
        return SaveConfigurationFile(buffer);
    }
    // The bytes of gSetup at the moment of the call, so a comparison with a saved file must come
    // before the setup is changed again.
    std::string Image() const { return std::string(reinterpret_cast<const char*>(&gSetup), sizeof gSetup); }

    TempRoot root_;
    SetupRecord setup_{};
    SavedState state_{};
};

TEST_F(ConfigurationActions, SaveWritesTheWholeSetupImageAndNeverOverwrites) {
    EXPECT_EQ(Save("\\SD card\\CFG1"), 0);
    EXPECT_EQ(gRecordingStatus, 1);
    const std::string first = root_.Read("SD card/CFG1.cnf");
    // Pins the size of the stored image: a change to the layout of SetupRecord fails here, before
    // it makes existing files unreadable.
    ASSERT_EQ(first.size(), 34008u);
    EXPECT_EQ(first, Image());
    EXPECT_EQ(gRecordingFile, nullptr) << "closed";

    // Makes the setup differ from the file, otherwise an overwrite would leave the same bytes and
    // pass unnoticed.
    memcpy(gSetup.Title, "Another title", 13);
    Save("\\SD card\\CFG1");
    EXPECT_EQ(gRecordingStatus, 4);
    EXPECT_EQ(root_.Read("SD card/CFG1.cnf"), first) << "the old file byte for byte";
    EXPECT_NE(Messages().find("Le fichier existe d\xE9j\xE0"), std::string::npos);
}

TEST_F(ConfigurationActions, SaveWhileRunningIsRefusedOnce) {
    gSavedState.ChartRunState = 1;
    EXPECT_NE(Save("\\SD card\\RUN"), 0);
    EXPECT_FALSE(root_.Exists("SD card/RUN.cnf"));
    const std::vector<LoggedUiCommand> posted = TakeLoggedUiCommands();
    // Exactly one message: the refusal must not be posted again by an inner step of the save.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, kRunningText);
}

// A medium that cannot take the image leaves no file and says why; a short
// write no longer leaves a short file behind.
TEST_F(ConfigurationActions, MediumFaultsLeaveNoFileAndPostTheirStatus) {
    struct Case {
        const char* name;
        void (*fault)();
        uint8_t status;
        const char* text;
    };
    // The short write gives the card 20000 bytes, more than nothing but less than the 34008 of the
    // image. It must end like a full card, with status 7.
    const Case cases[] = {
        {"no room", [] { FsSetMediumCapacity(kFsSdCard, 0); }, 7, "Disque plein"},
        {"short write", [] { FsSetMediumCapacity(kFsSdCard, 20000); }, 7, "Disque plein"},
        {"protected", [] { FsSetMediumProtect(kFsSdCard, true); }, 2, "Protection \xE9" "criture"},
        {"failing", [] { FsSetMediumFail(kFsSdCard, true); }, 3, "Erreur disque"},
    };
    for (const Case& c : cases) {
        FsClearMediumFaults();
        c.fault();
        Save("\\SD card\\FAULT");
        EXPECT_EQ(gRecordingStatus, c.status) << c.name;
        // Cleared before the check, so that looking for the file is not itself affected by the
        // fault.
        FsClearMediumFaults();
        EXPECT_FALSE(root_.Exists("SD card/FAULT.cnf")) << c.name;
        // Messages() empties the log in each round, so the text of an earlier case cannot satisfy
        // a later one; the first two cases expect the same text.
        EXPECT_NE(Messages().find(c.text), std::string::npos) << c.name;
    }
}

// The free space asked is that of the medium the file goes to, not of the
// active file use's.
TEST_F(ConfigurationActions, SaveChecksThePathsOwnMedium) {
    // Only the card is full. If its space were asked for a path on the flash disk, the save would
    // end with status 7 instead of 1.
    FsSetMediumCapacity(kFsSdCard, 0);
    gSavedState.ActiveUse = 0;
    gSavedState.MediumChoice1 = 0;
    Save("\\FlashDisk\\LOCAL");
    EXPECT_EQ(gRecordingStatus, 1);
    EXPECT_EQ(root_.Read("FlashDisk/LOCAL.cnf").size(), 34008u);
}

TEST_F(ConfigurationActions, BenchModeIsKeptThroughTheApplyAndRefusedWhileRunning) {
    // Set to a value other than 0, so that the check below shows the mode change resetting it.
    gTraceClockMode = 2;
    EXPECT_EQ(SetBenchMode(2), 0);
    EXPECT_EQ(gSetup.EditionPanelMode, 2);
    EXPECT_EQ(gTraceClockMode, 0);
    EXPECT_EQ(gAnnotationGridOn, 1);
    EXPECT_EQ(gAnnotationGrid[5][7], ' ') << "the grid starts blank";
    gSavedState.AcquisitionState = 2;
    // A refused change returns a value other than 0 and leaves the earlier mode 2 in place; the
    // same request is accepted once the acquisition state is 0 again.
    EXPECT_NE(SetBenchMode(0), 0);
    EXPECT_EQ(gSetup.EditionPanelMode, 2);
    EXPECT_NE(Messages().find(kRunningText), std::string::npos);
    gSavedState.AcquisitionState = 0;
    EXPECT_EQ(SetBenchMode(0), 0);
    EXPECT_EQ(gAnnotationGridOn, 0);
}

TEST_F(ConfigurationActions, ResetIsRefusedWhileRunningAndOtherwiseRestoresTheDefaults) {
    gSavedState.ChartRunState = 2;
    ResetConfiguration();
    EXPECT_EQ(memcmp(gSetup.Title, "Saved title", 11), 0) << "refused";
    EXPECT_NE(Messages().find(kRunningText), std::string::npos);
    gSavedState.ChartRunState = 0;
    // Cleared after the refused attempt, so the 9 found below can only come from the reset that
    // went through.
    gMelodyRequest = 0;
    ResetConfiguration();
    // The 11 characters of the saved title are replaced by blanks, not by NULs.
    EXPECT_EQ(std::string(gSetup.Title, 11), std::string(11, ' '));
    EXPECT_EQ(gMelodyRequest, 9);
}

TEST_F(ConfigurationActions, SetupPrintoutStopsThePaperAndPrintsNothing) {
    // Starts at 1 so that the 0 afterwards is the work of the call.
    gPaperDriveReady = 1;
    EXPECT_EQ(PrintSetupOnPaper(), 1);
    EXPECT_EQ(gPaperDriveReady, 0);
}

}  // namespace
