// The shared brushes take their colours from the setup, opaque, and follow
// a new setup at once; a recolouring asked for on another thread is done on
// the user-interface thread.
#include <cstring>
#include <thread>

#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/file_layer.h"
#include "support/temp_root.h"
#include "ui/shell/ui_action_queue.h"
#include "shell_fixture.h"
#include "ui/shell/shared_brushes.h"

namespace {

using SharedBrushes = ShellFixture;

// Returns the colour as 0xAARRGGBB, so a fully opaque brush reads 0xFF in the top byte.
uint32_t ColourOf(const XRPtr<IXRSolidColorBrush>& brush) {
    XRColor colour = 0;
    brush->GetColor(&colour);
    return colour;
}

// Writes four bytes at a byte offset into the setup, under the data mutex. The offset is not
// checked, so the caller must keep offset + 4 within gSetup. Brushes keep their old colours until
// UpdateSharedBrushColours runs.
void PutWord(size_t offset, uint32_t word) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    std::memcpy(reinterpret_cast<uint8_t*>(&gSetup) + offset, &word, 4);
}

TEST_F(SharedBrushes, EveryBrushTakesItsWordOfTheSetupMadeOpaque) {
    // Setup words hold red in the lowest byte and brushes hold it in the third, so red and blue
    // swap: 0x00123456 is expected as 0xFF563412.
    PutWord(10884, 0x00123456);            // channel 0
    // The 0x80 must be replaced by 0xFF, not carried into the brush's alpha.
    PutWord(10884 + 4 * 243, 0x80ABCDEF);  // channel 243, top byte set
    PutWord(10884 + 4 * 250, 0x00010203);  // brush 250: the words after the table
    PutWord(22912 + 4 * 7, 0x00777777);
    // 502 is 0x000001F6, so read as a colour it gives red F6, green 01 and blue 00.
    PutWord(23164, 502);                   // item brush 0 is the Modbus port's word
    PutWord(23168, 0x00FEDCBA);
    PutWord(20160 + 4 * 15, 0x00000F0F);
    PutWord(20080, 0x00202020);
    PutWord(20092, 0x00404040);
    UpdateSharedBrushColours();
    EXPECT_EQ(ColourOf(gChannelBrushes[0]), 0xFF563412u);
    EXPECT_EQ(ColourOf(gChannelBrushes[243]), 0xFFEFCDABu);
    EXPECT_EQ(ColourOf(gChannelBrushes[250]), 0xFF030201u);
    EXPECT_EQ(ColourOf(gEpaColourBrushes[7]), 0xFF777777u);
    EXPECT_EQ(ColourOf(gEpaItemBrushes[0]), 0xFFF60100u);
    EXPECT_EQ(ColourOf(gEpaItemBrushes[1]), 0xFFBADCFEu);
    EXPECT_EQ(ColourOf(gLogicBrushes[15]), 0xFF0F0F00u);
    EXPECT_EQ(ColourOf(gBackgroundBrush), 0xFF202020u);
    EXPECT_EQ(ColourOf(gDisplayColour4Brush), 0xFF404040u);
    EXPECT_EQ(ColourOf(gBackdropBrush), 0xFF000000u);
    EXPECT_EQ(ColourOf(gGreyBrush), 0xFF7F7F7Fu);
    EXPECT_EQ(ColourOf(gStatusLightRedBrush), 0xFFFF3C3Cu);
}

TEST_F(SharedBrushes, LoadingAConfigurationRecoloursThemAndShowsTheConfigurationPageAgain) {
    TempRoot root;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        ResetSetupToDefaults();
        gSetup.color[7] = 0x00ABCDEF;
        root.Write("FlashDisk/mine.cnf", std::string(reinterpret_cast<const char*>(&gSetup), sizeof gSetup));
        // Clearing the word after the file is written leaves the file as the only source of the
        // colour expected below.
        gSetup.color[7] = 0;
    }
    UpdateSharedBrushColours();
    ASSERT_EQ(ColourOf(gChannelBrushes[7]), 0xFF000000u);
    std::snprintf(gCurrentFilePath, kCurrentFilePathSize, "%s", "\\FlashDisk\\mine.cnf");
    LoadConfigurationAction();
    // Checked before Dispatch, so the recolouring must happen within the load itself; the page is
    // checked only after the queue has run.
    EXPECT_EQ(ColourOf(gChannelBrushes[7]), 0xFFEFCDABu);
    Dispatch();
    EXPECT_EQ(gCurrentPageId, 3) << "UiCommand 21";
}

TEST_F(SharedBrushes, ARecolouringFromAnotherThreadIsDoneOnTheUserInterfaceThread) {
    PutWord(10884 + 4 * 5, 0x00112233);
    HostDispatchPending(Window());  // this thread becomes the window's loop thread
    std::thread worker([] { UpdateSharedBrushColours(); });
    // Joining first means the worker's request has been made in full, so an unchanged brush shows
    // it was deferred, not merely late.
    worker.join();
    EXPECT_NE(ColourOf(gChannelBrushes[5]), 0xFF332211u) << "not from the worker";
    Dispatch();
    EXPECT_EQ(ColourOf(gChannelBrushes[5]), 0xFF332211u);
}

TEST_F(SharedBrushes, TraceShapesAreMadeOnceWithTheirPointsAndDashes) {
    XRPtr<IXRPointCollection> points;
    gTracePolylines[255]->GetPoints(&points);
    // Compares the pointers: the polyline must hold the very collection in gTracePoints, not an
    // equal copy.
    EXPECT_EQ(points.Get(), gTracePoints[255].Get());
    int count = 0;
    gAuxDashArrays[511]->GetCount(&count);
    EXPECT_EQ(count, 2);
    float dash = 0;
    gAuxDashArrays[511]->GetItem(1, &dash);
    EXPECT_EQ(dash, 5);
    const XRPoint p{1, 2};
    // One point in each collection and a non-zero flag let the zero checks below fail if hiding
    // clears nothing.
    gTracePoints[3]->Add(&p);
    gLogicPoints[0]->Add(&p);
    gTraceCurvesShown = 1;
    HideTracePolylines();
    gTracePoints[3]->GetCount(&count);
    EXPECT_EQ(count, 0);
    gLogicPoints[0]->GetCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(gTraceCurvesShown, 0);
}

}  // namespace
