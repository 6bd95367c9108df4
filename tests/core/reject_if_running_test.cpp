// The refusal while running: every combination of the two state bytes, and
// the message it posts to the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_state.h"
#include "core/ui_command.h"
#include "core/reject_if_running.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"

namespace {

// Stands in for gMainWindow and keeps the text of every post, which the
// error window would show.
class PostedTexts {
public:
    struct Post {
        uint32_t message;
        uintptr_t code;
        std::string text;
    };

    // The window keeps this object's address as its callback context, so the object must stay
    // where it was built for as long as the window exists.
    PostedTexts() : window_(HostCreateWindow(Keep, this)) { gMainWindow = window_; }
    ~PostedTexts() {
        // The global pointer is cleared before the window goes, so that it never points at a
        // destroyed window.
        gMainWindow = nullptr;
        HostDestroyWindow(window_);
    }
    // Posted messages wait until they are dispatched, so this delivers them first and then returns
    // the whole list since construction. The reference is to the live list, which a later call can
    // lengthen.
    const std::vector<Post>& Posts() {
        HostDispatchPending(window_);
        return posts_;
    }

private:
    // Runs once for each message dispatched to the window. It takes the text out of lParam and
    // records <null> when none was present, so a post without text differs from one with an empty
    // text.
    static intptr_t Keep(void* context, HostWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         bool* handled) {
        bool present = false;
        const std::string text = TakePostedUiText(lParam, &present);
        static_cast<PostedTexts*>(context)->posts_.push_back({message, wParam, present ? text : "<null>"});
        *handled = true;
        return 0;
    }

    HostWindow* window_;
    std::vector<Post> posts_;
};

class MenusRejectIfRunning : public ::testing::Test {
protected:
    // The state record is global and the tests overwrite its bytes, so each one hands it back as
    // found.
    void SetUp() override { saved_ = gSavedState; }
    void TearDown() override { gSavedState = saved_; }
    SavedState saved_{};
    PostedTexts window_;
};

// The field running serves twice: as the return value expected of both functions and as the number
// of posts expected, 0 or 1.
struct StateCase {
    uint8_t acquisition;
    uint8_t chart;
    int running;
};

class MenusRejectIfRunningStates : public MenusRejectIfRunning, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MenusRejectIfRunningStates, RefusesWhileEitherRunsAndPostsOncePerRefusal) {
    gSavedState.Language = 0;
    gSavedState.AcquisitionState = GetParam().acquisition;
    gSavedState.ChartRunState = GetParam().chart;
    EXPECT_EQ(IsAcquisitionOrChartRunning(), GetParam().running);
    // This check has to come before RejectIfRunning, whose own post would otherwise hide one made
    // by the plain question.
    EXPECT_TRUE(window_.Posts().empty()) << "the plain question posts nothing";
    EXPECT_EQ(RejectIfRunning(), GetParam().running);
    const std::vector<PostedTexts::Post>& posts = window_.Posts();
    ASSERT_EQ(posts.size(), static_cast<size_t>(GetParam().running));
    // An idle case has no post, so the element checks below would read past the end of an empty
    // list.
    if (GetParam().running == 0) return;
    EXPECT_EQ(posts[0].message, kWmUser);
    EXPECT_EQ(posts[0].code, kUiCommandErrorText);
    // Accented letters are single bytes, not UTF-8. A hex escape takes in every hex digit that
    // follows, so it must be followed by some other character, as the t is here.
    EXPECT_EQ(posts[0].text, "Arr\xEAter le trac\xE9 ou l'acquisition");
}

// Acquisition Idle 0, Armed 1, Running 2, PostTrigger 3, StopRequest 4;
// chart stopped 0, running 1, waiting for its trigger 2.
INSTANTIATE_TEST_SUITE_P(States, MenusRejectIfRunningStates,
                         ::testing::Values(StateCase{0, 0, 0}, StateCase{1, 0, 1}, StateCase{2, 0, 1},
                                           StateCase{3, 0, 1}, StateCase{4, 0, 1}, StateCase{0, 1, 1},
                                           StateCase{0, 2, 1}, StateCase{2, 1, 1}, StateCase{4, 2, 1}));

struct LanguageCase {
    uint8_t language;
    const char* text;
};

class MenusRejectIfRunningLanguages : public MenusRejectIfRunning,
                                      public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MenusRejectIfRunningLanguages, PostsTheTextOfTheLanguageAtTheRefusal) {
    // A chart waiting for its trigger is enough for a refusal, whatever the acquisition state is.
    gSavedState.ChartRunState = 2;
    gSavedState.Language = GetParam().language;
    EXPECT_EQ(RejectIfRunning(), 1);
    ASSERT_EQ(window_.Posts().size(), 1u);
    // The second call to Posts finds nothing new to dispatch and returns the same single post.
    EXPECT_EQ(window_.Posts()[0].text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenusRejectIfRunningLanguages,
                         ::testing::Values(LanguageCase{0, "Arr\xEAter le trac\xE9 ou l'acquisition"},
                                           LanguageCase{1, "Stop trace or recording"},
                                           LanguageCase{2, "Darstellung oder Speicherung anhalten"},
                                           LanguageCase{3, "Parar impresi\xF3n o registro"},
                                           LanguageCase{4, "Ferma stampa e registrazione"},
                                           LanguageCase{5, "Stoppa inspelning"}));

TEST_F(MenusRejectIfRunning, TwoRefusalsPostTwoMessages) {
    gSavedState.AcquisitionState = 2;
    EXPECT_EQ(RejectIfRunning(), 1);
    EXPECT_EQ(RejectIfRunning(), 1);
    // Both posts were still waiting when they were counted, so equal messages are not merged into
    // one.
    EXPECT_EQ(window_.Posts().size(), 2u);
}

// The chart goes from stopped to running and back, and the answers 0, 1, 0 follow it. A remembered
// state would fail the second or third call, and just the middle one may post.
TEST_F(MenusRejectIfRunning, ReadsTheStateAtTheMomentOfTheCall) {
    gSavedState.AcquisitionState = 0;
    gSavedState.ChartRunState = 0;
    EXPECT_EQ(RejectIfRunning(), 0);
    gSavedState.ChartRunState = 1;
    EXPECT_EQ(RejectIfRunning(), 1);
    gSavedState.ChartRunState = 0;
    EXPECT_EQ(RejectIfRunning(), 0);
    EXPECT_EQ(window_.Posts().size(), 1u);
}

}  // namespace
