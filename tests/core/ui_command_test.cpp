// Every layer's posts to the user interface reach only what start-up
// registered: before it they post nothing and answer false; after it they
// hand the registered functions their code and text and give back the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui_command.h"
#include "ui/shell/host_window_hook.h"

namespace {

struct Post {
    uint32_t code;
    std::string text;  // "(none)" for a post without a text
};

std::vector<Post> gPosts;
int gCloses = 0;
bool gAnswer = true;

bool RecordPost(uint32_t code, const char* text) {
    gPosts.push_back({code, text != nullptr ? text : "(none)"});
    return gAnswer;
}

bool RecordClose() {
    ++gCloses;
    return gAnswer;
}

class UiCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPosts.clear();
        gCloses = 0;
        gAnswer = true;
    }
    // The program's other tests post to the host window.
    void TearDown() override { RegisterHostWindowPosts(); }
};

TEST_F(UiCommandTest, PostsBeforeRegistrationPostNothingAndAnswerFalse) {
    RegisterUiCommandPosts(nullptr, nullptr);
    EXPECT_FALSE(PostUiCommand(kUiCommandErrorText, "disk full"));
    EXPECT_FALSE(PostCloseToMainWindow());
    EXPECT_TRUE(gPosts.empty());
    EXPECT_EQ(gCloses, 0);
}

TEST_F(UiCommandTest, RegisteredPostsTakeTheCodeAndTextAndGiveBackTheAnswer) {
    RegisterUiCommandPosts(RecordPost, RecordClose);
    struct Case {
        uint32_t code;
        const char* text;
        bool answer;
    };
    const Case cases[] = {
        {kUiCommandErrorText, "disk full", true},
        {kUiCommandTracePageRefresh, nullptr, true},
        {kUiCommandInfoText, "", false},
    };
    for (const Case& c : cases) {
        gAnswer = c.answer;
        EXPECT_EQ(PostUiCommand(c.code, c.text), c.answer) << c.code;
        ASSERT_FALSE(gPosts.empty());
        EXPECT_EQ(gPosts.back().code, c.code);
        EXPECT_EQ(gPosts.back().text, c.text != nullptr ? c.text : "(none)");
    }
    EXPECT_EQ(gPosts.size(), std::size(cases));
    gAnswer = false;
    EXPECT_FALSE(PostCloseToMainWindow());
    EXPECT_EQ(gCloses, 1);
    EXPECT_EQ(gPosts.size(), std::size(cases));  // a close is not a command
}

TEST_F(UiCommandTest, ARegistrationOfNothingStopsThePosts) {
    RegisterUiCommandPosts(RecordPost, RecordClose);
    RegisterUiCommandPosts(nullptr, nullptr);
    EXPECT_FALSE(PostUiCommand(kUiCommandChartRefresh, nullptr));
    EXPECT_FALSE(PostCloseToMainWindow());
    EXPECT_TRUE(gPosts.empty());
    EXPECT_EQ(gCloses, 0);
}

}  // namespace
