// The touch panel's driver against each kind of controller on the board's
// I2C bus: detection, and the reports turned into mouse messages.
#include "runtime/touch_panel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_touch.h"
#include "platform/xaml/window_messages.h"
#include "support/captured_main_window.h"

namespace {

// A mouse message with its point unpacked from lParam: x from the low 16 bits, y from the bits
// above.
struct Posted {
    uint32_t message;
    int x;
    int y;
};

class TouchPanel : public ::testing::Test {
protected:
    void Detect(int kind) {
        BoardReset();
        BoardSetTouchController(kind);
        // Set to -1 so that a kind found by an earlier call cannot pass for the result of this
        // detection.
        gTouchController = -1;
        gTouchDown = 0;
        // The bus has to be open before detection looks for a controller on it. A failed ASSERT
        // returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(BoardI2cOpen(500));
        DetectTouchController();
    }
    // The mouse messages posted, with their points.
    std::vector<Posted> Mouse() {
        std::vector<Posted> out;
        for (const auto& m : main_.Messages()) {
            if (m.message == kWmLButtonDown || m.message == kWmMouseMove || m.message == kWmLButtonUp)
                out.push_back({m.message, static_cast<int>(m.lParam & 0xFFFF), static_cast<int>(m.lParam >> 16)});
        }
        return out;
    }
    CapturedMainWindow main_;
};

TEST_F(TouchPanel, EachKindIsFoundAtItsAddressAndNoneLeavesMinusOne) {
    for (int kind : {0, 1, 2}) {
        Detect(kind);
        EXPECT_EQ(gTouchController, kind);
    }
    Detect(kTouchControllerNone);
    EXPECT_EQ(gTouchController, -1);
    EXPECT_EQ(StartTouchForController(), 0);
}

TEST_F(TouchPanel, KindOneReportsEveryEventAndReachesTheCorners) {
    Detect(1);
    BoardTouch(BoardTouchPhase::Down, 1023, 599);
    BoardTouch(BoardTouchPhase::Move, 1023, 599);
    BoardTouch(BoardTouchPhase::Up, 0, 0);
    // One call drains all three reports, including the move to an unchanged point, which kind zero
    // would hold back.
    ASSERT_EQ(ReadTouchSample(), 1);
    const auto& messages = main_.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, kWmLButtonDown);
    EXPECT_EQ(messages[1].message, kWmMouseMove);
    EXPECT_EQ(messages[1].wParam, 1u) << "the left button held";
    EXPECT_EQ(messages[2].message, kWmLButtonUp);
    EXPECT_EQ(messages[0].lParam, 1023 + 599 * 65536) << "raw 2047 is the last pixel both ways";
    EXPECT_EQ(gTouchDown, 0);
}

TEST_F(TouchPanel, KindTwoSkipsAReportWithoutItsHeader) {
    Detect(2);
    // The result is 1 although no message was posted, so it does not tell a caller that a touch
    // took place.
    EXPECT_EQ(ReadTouchSample(), 1) << "nothing waiting: a report without the header";
    EXPECT_TRUE(Mouse().empty());
    BoardTouch(BoardTouchPhase::Down, 10, 20);
    BoardTouch(BoardTouchPhase::Up, 0, 0);
    ReadTouchSample();
    EXPECT_EQ(Mouse().size(), 2u);
}

// The move to (120, 112) is exactly 20 and 12 pixels away and stays silent. At (121, 112) x is 21
// away, and passing the limit on one axis is enough, though y is still at 12.
TEST_F(TouchPanel, KindZeroMovesOnlyPastTwentyByTwelvePixels) {
    Detect(0);
    // The events come from a second thread because ReadTouchSample stays in its call until the
    // release. Waiting until a point is handled keeps the next one from overtaking it.
    std::thread finger([] {
        BoardWaitTouchHandled(BoardTouch(BoardTouchPhase::Down, 100, 100), 2000);
        BoardWaitTouchHandled(BoardTouch(BoardTouchPhase::Move, 120, 112), 2000);
        BoardWaitTouchHandled(BoardTouch(BoardTouchPhase::Move, 121, 112), 2000);
        BoardTouch(BoardTouchPhase::Up, 0, 0);
    });
    // One reading call serves the whole contact.
    while (BoardReadPin(kPinTouchInterrupt) == 1) std::this_thread::yield();
    // Reading starts once the interrupt pin has left 1, so the call finds the contact already
    // begun.
    ASSERT_EQ(ReadTouchSample(), 1);
    finger.join();
    const std::vector<Posted> posted = Mouse();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].message, kWmLButtonDown);
    EXPECT_EQ(posted[1].message, kWmMouseMove);
    EXPECT_EQ(posted[1].x, 121);
    EXPECT_EQ(posted[1].y, 112);
    EXPECT_EQ(posted[2].message, kWmLButtonUp);
    EXPECT_EQ(posted[2].x, 121) << "the release at the last point";
    main_.Messages();
    EXPECT_EQ(ReadTouchSample(), 1) << "a call that sees only the released line";
    EXPECT_EQ(Mouse().size(), 3u) << "posts nothing more";
}

}  // namespace
