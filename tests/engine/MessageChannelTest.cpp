/*
 * Checks the queue that carries messages to objects by name: sending only queues a message, and
 * delivering hands it to the components of the named active object. The fixture loads two objects
 * whose listeners write to one shared log, so a single list shows who heard what and in which
 * order. The queue is reached without an instance and outlives a test, so it is emptied before and
 * after each one.
 */
#include "engine/core/MessageChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "support/TestEngine.h"

namespace {

// Writes "object:method:text" for every message it gets.
struct Listener : eng::Component {
    explicit Listener(std::vector<std::string>& sink) : log(sink) {}
    void OnMessage(const std::string& method, const std::string& text) override {
        log.push_back(gameObject().name() + ":" + method + ":" + text);
    }
    std::vector<std::string>& log;
};

class MessageChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MessageChannel::Clear();
        t.Load([this] {
            eng::CreateObject("QuorManager")->Add<Listener>(log);
            eng::CreateObject("Other")->Add<Listener>(log);
        });
    }
    void TearDown() override { eng::MessageChannel::Clear(); }

    test::TestEngine t;
    std::vector<std::string> log;
};

TEST_F(MessageChannelTest, MessagesWaitForDeliveryAndReachOnlyTheNamedObject) {
    eng::MessageChannel::Send("QuorManager", "ShowGDPRConsent", "plugin data");
    // An empty text still makes a message, and a second one for the same method is not merged with
    // the first, so two are pending.
    eng::MessageChannel::Send("QuorManager", "ShowGDPRConsent", "");
    EXPECT_TRUE(log.empty()) << "nothing runs inside the plugin's call";
    EXPECT_EQ(eng::MessageChannel::PendingCount(), 2u);

    eng::MessageChannel::Deliver();
    EXPECT_EQ(log,
              (std::vector<std::string>{"QuorManager:ShowGDPRConsent:plugin data", "QuorManager:ShowGDPRConsent:"}));
    EXPECT_EQ(eng::MessageChannel::PendingCount(), 0u);
    eng::MessageChannel::Deliver();
    EXPECT_EQ(log.size(), 2u) << "each message is delivered once";
}

TEST_F(MessageChannelTest, EveryComponentOfTheObjectHearsIt) {
    std::vector<std::string> second;
    // The new listener has a sink of its own, so a component that is skipped cannot be hidden by
    // one that hears the message twice.
    eng::Find("QuorManager")->Add<Listener>(second);
    eng::MessageChannel::Send("QuorManager", "M", "t");
    eng::MessageChannel::Deliver();
    EXPECT_EQ(log, std::vector<std::string>{"QuorManager:M:t"});
    EXPECT_EQ(second, std::vector<std::string>{"QuorManager:M:t"});
}

TEST_F(MessageChannelTest, MessagesForMissingOrInactiveObjectsAreLoggedAndDropped) {
    eng::Find("Other")->SetActive(false);
    eng::MessageChannel::Send("Nobody", "ShowGDPRConsent", "x");
    eng::MessageChannel::Send("Other", "ShowGDPRConsent", "x");
    testing::internal::CaptureStderr();
    eng::MessageChannel::Deliver();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.empty());
    EXPECT_NE(out.find("no active object named \"Nobody\""), std::string::npos) << out;
    EXPECT_NE(out.find("no active object named \"Other\""), std::string::npos) << out;
    EXPECT_EQ(eng::MessageChannel::PendingCount(), 0u);
}

// A handler that answers with a message of its own, and one that destroys its object.
struct Replier : eng::Component {
    void OnMessage(const std::string& method, const std::string&) override {
        if (method == "Ping") eng::MessageChannel::Send("Other", "Pong", "");
        if (method == "Close") eng::Destroy(&gameObject());
    }
};

TEST_F(MessageChannelTest, MessagesSentDuringDeliveryWaitForTheNextOneAndDestroyStopsTheRest) {
    eng::GameObject* q = eng::Find("QuorManager");
    // Order matters here: the fixture's listener comes first, then the replier, then a second
    // listener on the same log. Ping is therefore logged twice, while Close is logged once,
    // because the replier destroys the object before the second listener's turn.
    q->Add<Replier>();
    q->Add<Listener>(log);
    eng::MessageChannel::Send("QuorManager", "Ping", "");
    eng::MessageChannel::Deliver();
    EXPECT_EQ(log, (std::vector<std::string>{"QuorManager:Ping:", "QuorManager:Ping:"}));
    // The reply sent from inside Deliver is the one message still queued; handing it out in the
    // same pass would let two objects answer each other without end.
    EXPECT_EQ(eng::MessageChannel::PendingCount(), 1u);
    eng::MessageChannel::Deliver();
    EXPECT_EQ(log.back(), "Other:Pong:");

    log.clear();
    eng::MessageChannel::Send("QuorManager", "Close", "");
    eng::MessageChannel::Deliver();
    EXPECT_EQ(log, std::vector<std::string>{"QuorManager:Close:"}) << "the listener after the destroyer hears nothing";
    t.Frames(1);
}

} // namespace
