// Ranked games from ticket to board, on both stores: what the service takes, how it ranks, pages and keeps
// periods, and that anyone can check a stored game with the server's public key and the rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sodium.h>

#include "PgDb.h"
#include "RankedPlayer.h"
#include "Service.h"
#include "SqliteDb.h"
#include "rules/GameRecord.h"
#include "rules/GameReplay.h"

namespace {

// Every client of a test is one address: no caps on what it may do at once.
const std::vector<std::string> kNoLimits = {"--address-rate", "0", "--player-rate",         "0",
                                            "--signup-rate",  "0", "--address-connections", "0"};

class LeaderboardTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(LeaderboardTest, RankedGameGoesFromTicketToBoardAndAnyoneCanCheckIt) {
    Service service(GetParam(), kNoLimits);
    auto c = service.Client();
    const auto ann = c.NewPlayer();
    EXPECT_EQ(c.Send("PUT", "/v1/players/me", R"({"name": "Ann Lee"})", ann.token).status, 200);

    const auto g = PlayOne(c, ann, 200);
    const auto sent = c.Submit(ann, g.ticket, g.record);
    ASSERT_EQ(sent.status, 201) << sent.body.dump();
    EXPECT_EQ(sent.body["game"], g.ticket["id"]);
    EXPECT_EQ(sent.body["rank"], 1);
    // Sent again (a client that never saw the answer): the same answer, nothing doubled.
    const auto again = c.Submit(ann, g.ticket, g.record);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["game"], g.ticket["id"]);

    for (const char* period : {"day", "week", "all"}) {
        const auto board = c.Get(std::string("/v1/leaderboards/0?period=") + period + "&limit=10");
        ASSERT_EQ(board.status, 200) << period;
        ASSERT_EQ(board.body["entries"].size(), 1u) << period;
        const auto& e = board.body["entries"][0];
        EXPECT_EQ(e["rank"], 1);
        EXPECT_EQ(e["player"], ann.id);
        EXPECT_EQ(e["name"], "Ann Lee");
        EXPECT_EQ(e["score"], g.record["score"]);
        EXPECT_EQ(e["largest"], g.record["largest"]);
        EXPECT_EQ(e["moves"], g.record["moves"]);
        EXPECT_EQ(e["game"], g.ticket["id"]);
        EXPECT_TRUE(board.body["next"].is_null());
    }
    EXPECT_TRUE(c.Get("/v1/leaderboards/1?period=all").body["entries"].empty());

    // The stored game, checked as a stranger would: the ticket's signature with the public key, then the
    // record replayed from the ticket's seed.
    const auto stored = c.Get("/v1/games/" + g.ticket["id"].get<std::string>());
    ASSERT_EQ(stored.status, 200);
    const auto key = c.Get("/v1/key").body;
    const auto& t = stored.body["ticket"];
    const std::string message = "tesk-ticket/1\n" + t["id"].get<std::string>() + "\n" + t["player"].get<std::string>() +
                                "\n" + std::to_string(t["type"].get<int>()) + "\n" + t["seed"].get<std::string>() +
                                "\n" + std::to_string(t["issued"].get<long long>()) + "\n" +
                                std::to_string(t["expires"].get<long long>());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sig[crypto_sign_BYTES];
    const std::string pkText = key["key"], sigText = t["sig"];
    ASSERT_EQ(sodium_base642bin(pk, sizeof pk, pkText.data(), pkText.size(), nullptr, nullptr, nullptr,
                                sodium_base64_VARIANT_URLSAFE_NO_PADDING),
              0);
    ASSERT_EQ(sodium_base642bin(sig, sizeof sig, sigText.data(), sigText.size(), nullptr, nullptr, nullptr,
                                sodium_base64_VARIANT_URLSAFE_NO_PADDING),
              0);
    EXPECT_EQ(
        crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()), message.size(), pk),
        0);
    std::string error;
    const auto record = GameRecord::FromJson(stored.body["record"].dump(), error);
    ASSERT_TRUE(record) << error;
    const auto replay = GameReplay::VerifyRanked(*record, std::stoull(t["seed"].get<std::string>()));
    EXPECT_TRUE(replay.ok) << replay.error;
    EXPECT_EQ(replay.grid.score, g.record["score"]);
}

TEST_P(LeaderboardTest, RanksAreExactPagesAreWholeAndAroundMeIsTheSameOrder) {
    Service service(GetParam(), kNoLimits);
    auto c = service.Client();
    // Short games tie often on score and moves, so the later keys of the order get used; longer ones spread
    // over many score buckets.
    std::vector<ServiceClient::Player> players;
    for (int k = 0; k < 12; ++k) {
        players.push_back(c.NewPlayer());
        const auto g = PlayOne(c, players.back(), k % 2 == 0 ? 1 + k % 4 : 20 * k, 0, static_cast<std::uint64_t>(k));
        ASSERT_EQ(c.Submit(players.back(), g.ticket, g.record).status, 201);
    }
    // One player's better game replaces their entry; a worse one does not.
    const auto better = PlayOne(c, players[0], 60);
    ASSERT_EQ(c.Submit(players[0], better.ticket, better.record).status, 201);
    const auto worse = PlayOne(c, players[0], 1);
    const auto worseSent = c.Submit(players[0], worse.ticket, worse.record);
    ASSERT_EQ(worseSent.status, 201);

    const auto full = c.Get("/v1/leaderboards/0?period=all&limit=100").body["entries"];
    ASSERT_EQ(full.size(), players.size());
    for (size_t k = 0; k < full.size(); ++k) {
        EXPECT_EQ(full[k]["rank"], k + 1);
        if (k == 0) continue;
        const auto& a = full[k - 1];
        const auto& b = full[k];
        const auto key = [](const nlohmann::json& e) {
            return std::make_tuple(-e["score"].get<long long>(), e["moves"].get<long long>(),
                                   e["ended"].get<std::string>(), e["game"].get<std::string>());
        };
        EXPECT_LT(key(a), key(b)) << "entries " << k << " and " << k + 1 << " are out of order";
    }
    const auto first =
        std::find_if(full.begin(), full.end(), [&](const auto& e) { return e["player"] == players[0].id; });
    ASSERT_NE(first, full.end());
    EXPECT_EQ((*first)["game"], better.ticket["id"]);
    // A game that does not raise the player's best answers with the rank their best holds.
    EXPECT_EQ(worseSent.body["rank"], (*first)["rank"]);

    // Pages of 5 put together are the whole board, in order, with their ranks.
    nlohmann::json paged = nlohmann::json::array();
    std::string cursor;
    for (int page = 0; page < 10; ++page) {
        const auto a = c.Get("/v1/leaderboards/0?period=all&limit=5" + (cursor.empty() ? "" : "&cursor=" + cursor));
        ASSERT_EQ(a.status, 200);
        for (const auto& e : a.body["entries"])
            paged.push_back(e);
        if (a.body["next"].is_null()) break;
        cursor = a.body["next"];
    }
    EXPECT_EQ(paged, full);

    // Around a player in the middle: two above, the player, two below, ranks as on the full board.
    const auto& middle = full[6];
    const auto around = c.Get("/v1/leaderboards/0/around/" + middle["player"].get<std::string>() + "?n=2&period=all");
    ASSERT_EQ(around.status, 200);
    EXPECT_EQ(around.body["rank"], 7);
    EXPECT_EQ(around.body["entries"], nlohmann::json(std::vector<nlohmann::json>(full.begin() + 4, full.begin() + 9)));
    // At the top there is nothing above.
    const auto top = c.Get("/v1/leaderboards/0/around/" + full[0]["player"].get<std::string>() + "?n=3");
    EXPECT_EQ(top.body["entries"], nlohmann::json(std::vector<nlohmann::json>(full.begin(), full.begin() + 4)));
    // A player without a game on that board has no rank there.
    const auto none = c.Get("/v1/leaderboards/2/around/" + players[0].id);
    EXPECT_TRUE(none.body["rank"].is_null());
    EXPECT_TRUE(none.body["entries"].empty());

    // A database whose rank counts are missing (made by an older server) has them counted again from its
    // boards on start, to the same ranks.
    service.Server().Stop();
    {
        const std::string url = service.DbUrl();
        std::unique_ptr<Db> db;
        if (url.rfind("sqlite:", 0) == 0)
            db = std::make_unique<SqliteDb>(url.substr(7));
        else
            db = std::make_unique<PgDb>(url);
        db->Execute("DELETE FROM best_count");
    }
    service.Restart();
    auto again = service.Client();
    EXPECT_EQ(again.Get("/v1/leaderboards/0?period=all&limit=100").body["entries"], full);
    EXPECT_EQ(again.Get("/v1/leaderboards/0/around/" + middle["player"].get<std::string>() + "?n=2&period=all")
                  .body["entries"],
              around.body["entries"]);
}

TEST_P(LeaderboardTest, PastPeriodsStayQueryableAndOldTicketsExpire) {
    Service service(GetParam(), kNoLimits);
    // A Wednesday, then eight days later (the next week's Thursday).
    const std::int64_t wednesday = 1797379200 + 12 * 3600; // 2026-12-16T12:00:00Z
    service.Restart({"TESK_SERVER_NOW=" + std::to_string(wednesday)});
    nlohmann::json spare;
    ServiceClient::Player ann;
    {
        auto c = service.Client();
        ann = c.NewPlayer();
        const auto g = PlayOne(c, ann, 30);
        ASSERT_EQ(c.Submit(ann, g.ticket, g.record).status, 201);
        spare = c.Tickets(ann, 0, 1).at(0);
    }
    service.Restart({"TESK_SERVER_NOW=" + std::to_string(wednesday + 8 * 86400)});
    {
        auto c = service.Client();
        const auto count = [&](const std::string& query) {
            const auto a = c.Get("/v1/leaderboards/0?" + query);
            EXPECT_EQ(a.status, 200) << query;
            return a.body["entries"].size();
        };
        EXPECT_EQ(count("period=day&at=2026-12-16"), 1u);
        EXPECT_EQ(count("period=day&at=2026-12-17"), 0u);
        EXPECT_EQ(count("period=day"), 0u);
        EXPECT_EQ(count("period=week&at=2026-12-14"), 1u); // the Monday of that week
        EXPECT_EQ(count("period=week&at=2026-12-20"), 1u); // its Sunday
        EXPECT_EQ(count("period=week"), 0u);
        EXPECT_EQ(count("period=all"), 1u);
        const auto week = c.Get("/v1/leaderboards/0?period=week&at=2026-12-16").body;
        EXPECT_EQ(week["start"], "2026-12-14");
        EXPECT_EQ(week["end"], "2026-12-21");
    }
    // Thirty days on, the spare ticket is no good.
    service.Restart({"TESK_SERVER_NOW=" + std::to_string(wednesday + 31 * 86400)});
    auto c = service.Client();
    const auto late = c.Submit(ann, spare, RankedPlayer::Play(spare, 10));
    EXPECT_EQ(late.status, 410) << late.body.dump();
}

TEST_P(LeaderboardTest, AssistedGamesRankApartAndOddTimingsAreFlaggedNotRefused) {
    Service service(GetParam(), kNoLimits);
    auto c = service.Client();
    const auto ann = c.NewPlayer();
    auto hinted = PlayOne(c, ann, 40);
    hinted.record["hint"] = true;
    const auto a = c.Submit(ann, hinted.ticket, hinted.record);
    ASSERT_EQ(a.status, 201) << a.body.dump();
    EXPECT_EQ(a.body["assisted"], true);
    EXPECT_TRUE(c.Get("/v1/leaderboards/0").body["entries"].empty());
    EXPECT_EQ(c.Get("/v1/leaderboards/0?assisted=true").body["entries"].size(), 1u);

    auto quick = PlayOne(c, ann, 80);
    quick.record["times"] = std::vector<int>(quick.record["moves"].get<size_t>(), 5);
    quick.record["seconds"] = 0.4;
    const auto b = c.Submit(ann, quick.ticket, quick.record);
    ASSERT_EQ(b.status, 201) << b.body.dump();
    EXPECT_EQ(b.body["flags"], nlohmann::json({"fast-moves"}));
    const auto board = c.Get("/v1/leaderboards/0").body["entries"];
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["flags"], nlohmann::json({"fast-moves"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return StoreName(p.param); });

} // namespace
