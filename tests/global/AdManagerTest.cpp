#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "global/PublisherTestScene.h"

namespace {

class AdFront : public test::PublisherTest {};

TEST_F(AdFront, ForwardsEveryRequestToThePlugin) {
    auto game = StartGame();
    ASSERT_NE(AdManager::instance, nullptr);
    // The fixture zeroed the counter, so one start request plus an end-game request for each flag
    // value makes 3.
    AdManager::instance->ShowStartInterstitial();
    AdManager::instance->ShowEndGameInterstitial(true);
    AdManager::instance->ShowEndGameInterstitial(false);
    // No frequency limit of the game's own: the plugin sees all three.
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 3);
}

TEST_F(AdFront, DropsARequestWithOneLogLineWhenNoBridgeExists) {
    auto game = StartGame("-", /*withBridge=*/false);
    ASSERT_NE(AdManager::instance, nullptr);
    ASSERT_EQ(QuorManager::instance, nullptr);
    // Capture begins after start-up, so only what the request itself logs is counted.
    testing::internal::CaptureStderr();
    AdManager::instance->ShowEndGameInterstitial(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no publisher bridge"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 0);
}

TEST_F(AdFront, ALaterAdManagerCopyRemovesItsOwnObject) {
    auto game = StartGame();
    AdManager* first = AdManager::instance;
    eng::GameObject* copy = eng::CreateObject("AdManager");
    copy->Add<AdManager>();
    // Already true with no frame run: the copy goes during Add, leaving the name to the first
    // object.
    EXPECT_TRUE(copy->destroyed());
    EXPECT_EQ(AdManager::instance, first);
    EXPECT_EQ(eng::Find("AdManager"), &first->gameObject());
}

} // namespace
