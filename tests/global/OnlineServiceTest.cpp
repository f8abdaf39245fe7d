// OnlineService: the worker that talks to the online leaderboard, against a stand-in service on
// 127.0.0.1 (the network is the platform's edge): the account, the ticket pool, the outbox that
// survives a service that does not answer and a restart of the game, and boards with their
// offline state.

#include "global/OnlineService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Prefs.h"
#include "static/SaveManager.h"
#include "support/StandInService.h"

namespace {

using Json = OnlineService::Json;
using test::StandInService;

// Polls the service until `done` holds, for at most a few seconds of real time (the worker is a
// real thread talking to a real socket).
bool Await(OnlineService& s, const std::function<bool()>& done, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        s.Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class OnlineServiceTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Prefs::Open(""); }
    void TearDown() override { eng::Prefs::Close(); }
};

TEST_F(OnlineServiceTest, MakesTheAccountKeepsTicketsAndSendsAFinishedGameOnce) {
    StandInService service;
    OnlineService online(service.Url());
    ASSERT_TRUE(Await(online, [&] { return !online.PlayerId().empty(); }));
    EXPECT_EQ(online.PlayerId(), "p1");
    std::optional<Json> ticket;
    ASSERT_TRUE(Await(online, [&] { return (ticket = online.TakeTicket(0)).has_value(); }));
    online.Send(OnlineService::IdText((*ticket)["id"]), Json{{"score", 4}});
    ASSERT_TRUE(online.Drain(5));
    const auto games = service.Games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]["ticket"], *ticket);
    EXPECT_EQ(games[0]["record"]["score"], 4);
    // A ticket the service did not hand out, or one already used, sends nothing.
    online.Send("forged", Json{{"score", 1}});
    online.Send(OnlineService::IdText((*ticket)["id"]), Json{{"score", 4}});
    EXPECT_EQ(online.OutboxSize(), 0u);
    // The account is made once: a later start reads it from the store.
    OnlineService again(service.Url());
    EXPECT_EQ(again.PlayerId(), "p1");
    EXPECT_EQ(service.players.load(), 1);
}

TEST_F(OnlineServiceTest, AnotherServiceNeverGetsThisOnesAccountOrGamesAndSwitchingBackFindsThemAgain) {
    StandInService first;
    StandInService second;
    first.gamesDown = true;
    {
        OnlineService online(first.Url());
        std::optional<Json> ticket;
        ASSERT_TRUE(Await(online, [&] { return (ticket = online.TakeTicket(0)).has_value(); }));
        online.Send(OnlineService::IdText((*ticket)["id"]), Json{{"score", 16}});
        EXPECT_FALSE(online.Drain(0.3));
    } // quits with the first service's game unsent
    {
        // The player points the game at another service: it makes an account of its own there and
        // sends nothing of the first one's.
        OnlineService other(second.Url());
        EXPECT_EQ(other.OutboxSize(), 0u);
        ASSERT_TRUE(Await(other, [&] { return !other.PlayerId().empty() && other.TakeTicket(0).has_value(); }));
        EXPECT_TRUE(other.Drain(0.5));
        EXPECT_EQ(second.players.load(), 1);
        EXPECT_TRUE(second.Games().empty());
    }
    // Back on the first service: its account and its unsent game are there, and the game goes.
    first.gamesDown = false;
    OnlineService back(first.Url());
    EXPECT_EQ(back.OutboxSize(), 1u);
    ASSERT_TRUE(back.Drain(5));
    EXPECT_EQ(first.players.load(), 1);
    ASSERT_EQ(first.Games().size(), 1u);
    EXPECT_EQ(first.Games()[0]["record"]["score"], 16);
}

TEST_F(OnlineServiceTest, AGameFinishedWhileTheServiceFailsWaitsInTheStoreAndGoesWhenItAnswers) {
    StandInService service;
    service.gamesDown = true;
    {
        OnlineService online(service.Url());
        std::optional<Json> ticket;
        ASSERT_TRUE(Await(online, [&] { return (ticket = online.TakeTicket(1)).has_value(); }));
        online.Send(OnlineService::IdText((*ticket)["id"]), Json{{"score", 8}});
        // In the store at once: a game killed now still has it.
        EXPECT_NE(SaveManager::LoadOnline().find("\"outbox\":[{"), std::string::npos);
        EXPECT_FALSE(online.Drain(0.3));
        EXPECT_EQ(online.OutboxSize(), 1u);
    } // the game quits with the game unsent
    EXPECT_NE(SaveManager::LoadOnline().find("\"outbox\":[{"), std::string::npos);
    service.gamesDown = false;
    OnlineService next(service.Url());
    EXPECT_EQ(next.OutboxSize(), 1u);
    ASSERT_TRUE(next.Drain(5));
    ASSERT_EQ(service.Games().size(), 1u);
    EXPECT_EQ(service.Games()[0]["record"]["score"], 8);
}

TEST_F(OnlineServiceTest, ABoardComesWithItsTimeAndStaysShownWhenTheServiceIsGone) {
    auto service = std::make_unique<StandInService>();
    const std::string url = service->Url();
    OnlineService online(url);
    online.RequestBoard(0, "all", false);
    ASSERT_TRUE(Await(online, [&] { return !online.BoardOf(0, "all", false).fetchedAt.empty(); }));
    const OnlineService::Board& b = online.BoardOf(0, "all", false);
    ASSERT_EQ(b.entries.size(), 1u);
    EXPECT_EQ(b.entries[0]["name"], "Ada");
    EXPECT_FALSE(b.offline);

    service.reset();
    online.RequestBoard(0, "all", false);
    ASSERT_TRUE(Await(
        online, [&] { return online.BoardOf(0, "all", false).offline; }, 10));
    EXPECT_EQ(online.BoardOf(0, "all", false).entries.size(), 1u);
    // Never fetched and unreachable: nothing to show but the offline state.
    online.RequestBoard(2, "day", true);
    ASSERT_TRUE(Await(
        online, [&] { return online.BoardOf(2, "day", true).offline; }, 10));
    EXPECT_TRUE(online.BoardOf(2, "day", true).entries.empty());
}

} // namespace
