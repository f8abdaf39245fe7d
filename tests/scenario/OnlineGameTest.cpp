// The game online, through the real scene: a game begun while the service has a ticket draws every
// tile from the ticket's seed, and when it ends its record goes to the service and replays there
// tile for tile; a game restored across runs goes on from where its draws left off.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "global/OnlineService.h"
#include "rules/GameRecord.h"
#include "rules/GameReplay.h"
#include "rules/NewTiles.h"
#include "scenario/ScreensFixture.h"
#include "support/RunTesk.h"
#include "support/StandInService.h"

namespace {

using test::StandInService;

// Runs frames, with real time between them, until the online service holds tickets for 4x4.
bool AwaitTickets(screens::Game& g) {
    for (int k = 0; k < 500; ++k) {
        g.t->Frames(1);
        if (OnlineService::instance && OnlineService::instance->TicketsKept(0) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Moves(screens::Game& g) {
    for (eng::Key k : {eng::Key::Left, eng::Key::Down, eng::Key::Right, eng::Key::Down, eng::Key::Left, eng::Key::Up}) {
        g.Key(k);
        g.Run(0.4);
    }
}

TEST(OnlineGame, AGameOnATicketIsDrawnFromItsSeedAndReplaysOnTheServiceTileForTile) {
    StandInService service;
    testsupport::TempDir dir;
    screens::Options o = screens::OnStore(dir.path.string());
    o.before = [&] { StaticData::state.onlineServer = service.Url(); };
    {
        screens::Game g(o);
        ASSERT_TRUE(AwaitTickets(g));
        g.Run(1.5);
        g.Click("WelcomeClose"); // a first start
        g.Run(1);
        g.Click("PlayButton");
        g.Run(1);
        Moves(g);
        g.Click("BoardHome"); // saved with its ticket; the game goes on at the next start
        g.Run(1);
    }
    {
        screens::Game g(o);
        g.PastTheLogo();
        ASSERT_EQ(screens::Game::TextOf("PlayButton"), "CONTINUE");
        g.Click("PlayButton");
        g.Run(1);
        Moves(g);
        g.Click("BoardNewGame"); // the game ends, abandoned, and goes to the service
        g.Run(0.5);
        ASSERT_NE(OnlineService::instance, nullptr);
        ASSERT_TRUE(OnlineService::instance->Drain(5));
    }
    const auto games = service.Games();
    ASSERT_EQ(games.size(), 1u);
    std::string error;
    const auto record = GameRecord::FromJson(games[0]["record"].dump(), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->ticket, OnlineService::IdText(games[0]["ticket"]["id"]));
    EXPECT_EQ(record->moves, 12);
    SeededTileSource source(StandInService::seed);
    const auto first = NewTiles::DrawFirstTiles(source, BoardType::FromIndexOr4x4(0));
    ASSERT_EQ(record->first.size(), 2u);
    EXPECT_EQ(record->first[0].square, first[0].square);
    EXPECT_EQ(record->first[1].square, first[1].square);
    const GameReplay::Result replay = GameReplay::VerifyRanked(*record, StandInService::seed);
    EXPECT_TRUE(replay.ok) << replay.error;
}

TEST(OnlineGame, TheSettingsSwitchTurnsTheLeaderboardOffAndOnAndSaysWhatLeavesTheDevice) {
    StandInService service;
    screens::Game g(screens::Later([&] { StaticData::state.onlineServer = service.Url(); }));
    g.PastTheLogo();
    g.Click("StartSettings");
    g.Run(1);
    ASSERT_NE(OnlineService::instance, nullptr);
    g.Click("ToggleOnline");
    EXPECT_EQ(OnlineService::instance, nullptr);
    EXPECT_EQ(SaveManager::OnlineServer(), "");
    EXPECT_FALSE(screens::Game::Shown("NoticeCard"));
    g.Click("ToggleOnline");
    ASSERT_NE(OnlineService::instance, nullptr);
    EXPECT_EQ(OnlineService::instance->Url(), service.Url());
    EXPECT_EQ(SaveManager::OnlineServer(), service.Url());
    g.Run(1);
    EXPECT_NE(screens::Game::TextOf("Notice").find("Online leaderboard"), std::string::npos);
}

} // namespace
