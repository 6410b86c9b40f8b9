// Messages to named objects: posted from any thread, delivered on the main
// thread at the start of the next frame; unknown targets and failing
// receivers are logged.
#include "host/core/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/testing/test_world.h"

using host::Component;
using host::testing::TestWorld;

namespace {

// OnCreate binds the message name to the method, and posts then find it by object name and message
// name. The tests read the list it fills.
struct Receiver : Component {
    std::vector<std::string> got;
    void OnCreate() override { RegisterMessage<&Receiver::OnReport>("OnReport"); }
    void OnReport(const std::string& text) {
        // The throw comes before the push, so a refused text leaves no entry.
        if (text == "bad") throw host::GameError("malformed report");
        got.push_back(text);
    }
};

TEST(Messages, PostedFromAnyThreadArriveAtNextFrameOnMainThread) {
    TestWorld tw;
    auto* r = tw->CreateObject("GameEntry")->AddComponent<Receiver>();
    std::thread t([] {
        for (int i = 0; i < 100; ++i) host::messages::Post("GameEntry", "OnReport", std::to_string(i));
    });
    // Joining first means all hundred posts are done, so an empty list here shows that delivery
    // waits for the frame.
    t.join();
    EXPECT_TRUE(r->got.empty());
    tw.Step();
    ASSERT_EQ(r->got.size(), 100u);
    EXPECT_EQ(r->got.front(), "0");
    EXPECT_EQ(r->got.back(), "99");
}

TEST(Messages, UnknownTargetsAndFailingHandlersAreLogged) {
    TestWorld tw;
    auto* r = tw->CreateObject("GameEntry")->AddComponent<Receiver>();
    // The first post has no target object and the second no handler, which makes the two warnings.
    // "bad" makes the one error, and "good" behind it must still arrive.
    tw.Post("Nobody", "OnReport", "x");
    tw.Post("GameEntry", "NoSuchOp", "x");
    tw.Post("GameEntry", "OnReport", "bad");
    tw.Post("GameEntry", "OnReport", "good");
    tw.Step();
    EXPECT_EQ(r->got, (std::vector<std::string>{"good"}));
    EXPECT_EQ(tw.Warnings().size(), 2u);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("malformed report"), std::string::npos);
}

}  // namespace
