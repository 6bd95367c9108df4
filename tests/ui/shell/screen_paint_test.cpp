// Every page and pop-up window painted as the screen paints it, each faded
// element composed over its own box only, against the plain paint of the
// same tree, whose faded elements are composed over the whole screen.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/functions/screen_fixture.h"
#include "ui/shell/message_services.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr XRRect kScreen{0, 0, 1024, 600};
constexpr uint32_t kBlack = 0xFF000000u;
// A faded image drawn scaled is sampled from the group's origin, and a few
// of its pixels may round one level apart; nothing else may differ.
constexpr int kMostNearPixels = 4;

struct Difference {
    int pixels = 0;  // differing at all
    int levels = 0;  // the largest difference of one channel
};

Difference Compared(const PaintCanvas& a, const PaintCanvas& b) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            if (p == q) continue;
            ++d.pixels;
            for (int shift = 0; shift < 32; shift += 8)
                d.levels = std::max(d.levels, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                       static_cast<int>((q >> shift) & 0xFF)));
        }
    return d;
}

bool HasFadedElement(const IXRUIElement* element) {
    if (element->visibility == XRVisibility_Collapsed) return false;
    if (XamlPaintedOpacity(element) < 1) return true;
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (const IXRUIElement* child = element->VisualChild(i); child && HasFadedElement(child)) return true;
    return false;
}

class ScreenPaint : public ScreenFixture {
protected:
    // The screen's paint and the plain one of what is shown now; a screen
    // with a faded element is counted.
    void Compare(const std::string& screen) {
        Layout();
        IXRUIElement* root = gVisualHost->Root();
        PaintCanvas painted(1024, 600), plain(1024, 600);
        XamlInvalidateVisual();
        EXPECT_TRUE(XamlPaintChanges(root, painted, kScreen, kBlack).full) << screen;
        painted.Flush();
        plain.Clear(kBlack);
        XamlRenderTree(root, plain);
        plain.Flush();
        const Difference d = Compared(painted, plain);
        EXPECT_LE(d.levels, 1) << screen;
        EXPECT_LE(d.pixels, kMostNearPixels) << screen;
        faded_ += HasFadedElement(root) ? 1 : 0;
    }
    int faded_ = 0;
};

TEST_F(ScreenPaint, EveryScreenPaintsAsThePlainPaintOfItsTree) {
    for (int32_t page = 1; page <= kLastPageId; ++page) {
        if (ShowPage(page) != S_OK) continue;
        Dispatch();
        Settle();
        Compare("page " + std::to_string(page));
        // Nothing runs the queue here: a full one would make each later
        // request wait its time-out.
        ClearQueue();
    }
    ASSERT_EQ(ShowPage(2), S_OK);
    for (int32_t id = 1; id <= kLastPopupId; ++id) {
        if (!PopupClassName(id)) continue;
        if (OpenWindow(id) == S_OK && (Settle(), gPopupStack[0] || gMessageStack[0])) {
            Dispatch();
            Compare("window " + std::to_string(id));
        }
        ClearQueue();
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
    }
    // The comparison means something only where elements are faded.
    EXPECT_GE(faded_, 10);
}

}  // namespace
