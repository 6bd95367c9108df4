// The processing loop's frames with a visual host: none while nothing
// changes, one soon after a change made on the loop's thread or on another
// (a drawing thread's bitmap), one at each period while a held repeat
// button is timed, and none again once it is let go.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/os_time.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_application.h"
#include "platform/xaml/xaml_input.h"

namespace {

// The host's own frame, counted.
struct CountedFrames {
    IXRVisualHost* host = nullptr;
    std::atomic<int> count{0};
};
bool CountedFrame(void* context) {
    auto* frames = static_cast<CountedFrames*>(context);
    ++frames->count;
    return frames->host->Frame();
}

// The frames counted at each run of a window timer of the test's own.
std::mutex gSamplesLock;
std::vector<int> gSamples;
CountedFrames* gFrames = nullptr;
constexpr uint32_t kSampleTimer = 77;
void Sample(HostWindow*, uint32_t) {
    std::lock_guard<std::mutex> guard(gSamplesLock);
    gSamples.push_back(gFrames->count);
}

class HostFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(XamlInitialize());
        ASSERT_EQ(XamlGetApplication(&app_), S_OK);
        auto grid = XRMake<IXRGrid>();
        repeat_ = XRMake<IXRRepeatButton>();
        repeat_->delay = 0;
        repeat_->interval = 20;
        repeat_->SetWidth(100);
        repeat_->SetHeight(50);
        repeat_->SetHorizontalAlignment(XRHorizontalAlignment_Left);
        repeat_->SetVerticalAlignment(XRVerticalAlignment_Top);
        const XRThickness margin{100, 100, 0, 0};
        repeat_->SetMargin(&margin);
        repeat_->AddClickEventHandler([this](IXRDependencyObject*, XRRoutedEventArgs*) {
            ++clicks_;
            return S_OK;
        });
        // Under the button, which the touches are for.
        bitmap_ = XRMake<IXRWriteableBitmap>();
        ASSERT_EQ(bitmap_->Init(16, 16), S_OK);
        auto image = XRMake<IXRImage>();
        image->SetSource(bitmap_.Get());
        grid->Children().Add(image.Get(), nullptr);
        grid->Children().Add(repeat_.Get(), nullptr);
        XRWindowCreateParams params;
        params.title = u"Frames";
        ASSERT_EQ(app_->CreateHostFromElementTree(grid.Get(), &params, &host_), S_OK);
        ASSERT_EQ(host_->GetContainerHwnd(&window_), S_OK);
        host_->ShowWindow();
        frames_.host = host_.Get();
        gFrames = &frames_;
        gSamples.clear();
        HostSetFrameCallback(window_, CountedFrame, &frames_, kXamlFramePeriodMs);
        ASSERT_TRUE(HostSetTimer(window_, kSampleTimer, 30, Sample));
    }
    void TearDown() override {
        HostKillTimer(window_, kSampleTimer);
        host_.Reset();
        gFrames = nullptr;
    }

    // Runs the loop on this thread while lab runs on another.
    void RunWith(const std::function<void()>& lab) {
        std::thread labThread([&] {
            lab();
            HostQuitLoop(window_, 0);
        });
        HostRunMessageLoop(window_);
        labThread.join();
    }
    static bool WaitFor(const std::function<bool()>& done) {
        for (uint64_t end = OsUptimeMs() + 5000; OsUptimeMs() < end; OsSleep(2))
            if (done()) return true;
        return done();
    }
    static size_t SampleCount() {
        std::lock_guard<std::mutex> guard(gSamplesLock);
        return gSamples.size();
    }
    static int SampleAt(size_t at) {
        std::lock_guard<std::mutex> guard(gSamplesLock);
        return gSamples[at];
    }
    // True once the frames stood still over `runs` runs of the timer in a row.
    static bool WaitUntilIdleFor(size_t runs) {
        return WaitFor([runs] {
            std::lock_guard<std::mutex> guard(gSamplesLock);
            const size_t n = gSamples.size();
            return n > runs && gSamples[n - 1] == gSamples[n - 1 - runs];
        });
    }
    void OnLoopThread(const std::function<void()>& fn) {
        auto call = [](void* context) { (*static_cast<const std::function<void()>*>(context))(); };
        ASSERT_TRUE(HostInvoke(window_, call, const_cast<std::function<void()>*>(&fn), 5000));
    }
    void Touch(XamlTouchKind kind) {
        OnLoopThread([&] {
            host_->UpdateLayout();
            XamlRouteTouch(host_->Root(), kind, XRPoint{150, 125});
        });
    }

    XRPtr<IXRApplication> app_;
    XRPtr<IXRVisualHost> host_;
    XRPtr<IXRRepeatButton> repeat_;
    XRPtr<IXRWriteableBitmap> bitmap_;
    HostWindow* window_ = nullptr;
    CountedFrames frames_;
    std::atomic<int> clicks_{0};
};

TEST_F(HostFrames, NoneRunWhileNothingChanges) {
    RunWith([] { EXPECT_TRUE(WaitUntilIdleFor(3)) << "frames never stopped"; });
}

// Each change, once the loop is idle, is followed by a frame.
struct ChangeCase {
    const char* name;
    bool fromLoopThread;
    std::function<void(HostFrames*, IXRRepeatButton*, IXRWriteableBitmap*)> change;
};

TEST_F(HostFrames, AChangeOnEitherThreadIsFollowedByAFrame) {
    const ChangeCase cases[] = {
        {"an element's size, on the loop's thread", true,
         [](HostFrames*, IXRRepeatButton* button, IXRWriteableBitmap*) { button->SetWidth(120); }},
        {"a bitmap written by a drawing thread", false,
         [](HostFrames*, IXRRepeatButton*, IXRWriteableBitmap* bitmap) {
             bitmap->Lock();
             uint32_t* pixels = nullptr;
             bitmap->GetPixels(&pixels);
             pixels[0] = 0xFFFF0000u;
             bitmap->Invalidate();
             bitmap->Unlock();
         }},
    };
    RunWith([&] {
        for (const ChangeCase& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(WaitUntilIdleFor(2));
            const int before = frames_.count;
            if (c.fromLoopThread) OnLoopThread([&] { c.change(this, repeat_.Get(), bitmap_.Get()); });
            else c.change(this, repeat_.Get(), bitmap_.Get());
            EXPECT_TRUE(WaitFor([&] { return frames_.count > before; })) << "no frame came";
        }
    });
    EXPECT_EQ(repeat_->bounds.width, 120) << "the frame laid the change out";
}

TEST_F(HostFrames, AHeldRepeatButtonKeepsThemComingUntilLetGo) {
    RunWith([&] {
        ASSERT_TRUE(WaitUntilIdleFor(2));
        Touch(XamlTouchKind::Down);
        // Its clicks come from the frames' clock only.
        EXPECT_TRUE(WaitFor([&] { return clicks_ >= 6; })) << clicks_ << " clicks";
        Touch(XamlTouchKind::Up);
        EXPECT_TRUE(WaitUntilIdleFor(3)) << "frames went on after the release";
        const int clicks = clicks_;
        const size_t from = SampleCount();
        EXPECT_TRUE(WaitFor([&] { return SampleCount() >= from + 3; }));
        EXPECT_EQ(clicks_, clicks);
    });
}

}  // namespace
