// What an acknowledged game survives: the server killed outright under load, and PostgreSQL restarted under
// load while clients keep sending as the game's outbox does (again after a pause, until answered).

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "RankedPlayer.h"
#include "Service.h"

namespace {

using nlohmann::json;

// Every client of a test is one address: no caps on what it may do at once.
const std::vector<std::string> kNoLimits = {"--address-rate", "0", "--player-rate",         "0",
                                            "--signup-rate",  "0", "--address-connections", "0"};

// Games made ahead, so the load is only sending.
struct Outbox {
    ServiceClient::Player player;
    std::vector<std::pair<json, json>> games; // ticket, record
};

std::vector<Outbox> Prepare(ServiceClient& c, int players, int games) {
    std::vector<Outbox> out;
    for (int p = 0; p < players; ++p) {
        Outbox o{c.NewPlayer(), {}};
        for (int left = games; left > 0; left -= 16)
            for (const auto& t : c.Tickets(o.player, 0, std::min(left, 16)))
                o.games.emplace_back(t, RankedPlayer::Play(t, 150, static_cast<std::uint64_t>(p)));
        out.push_back(std::move(o));
    }
    return out;
}

class DurabilityTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(DurabilityTest, KillNineLosesNoAcknowledgedGame) {
    Service service(GetParam(), kNoLimits);
    std::vector<Outbox> boxes;
    {
        auto c = service.Client();
        boxes = Prepare(c, 4, 16);
    }
    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::atomic<int> acks{0};
    std::vector<std::thread> senders;
    const int port = service.Server().Port();
    for (auto& box : boxes)
        senders.emplace_back([&, port] {
            ServiceClient c(port, 5);
            for (const auto& [ticket, record] : box.games) {
                const auto a = c.Submit(box.player, ticket, record);
                if (a.status != 201) break; // the server is gone
                {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(a.body["game"]);
                }
                ++acks;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    while (acks < 20)
        std::this_thread::yield();
    service.Server().Kill();
    for (auto& t : senders)
        t.join();
    ASSERT_GE(acknowledged.size(), 20u);
    ASSERT_LT(acknowledged.size(), 64u) << "the kill came too late to be under load";

    service.Restart();
    auto c = service.Client();
    for (const auto& id : acknowledged)
        EXPECT_EQ(c.Get("/v1/games/" + id).status, 200) << id;
    // What was not acknowledged is sent again, as an outbox would: each is taken now or was taken already.
    size_t stored = 0;
    for (const auto& box : boxes)
        for (const auto& [ticket, record] : box.games) {
            const int status = c.Submit(box.player, ticket, record).status;
            EXPECT_TRUE(status == 200 || status == 201) << status;
            stored += status == 200 || status == 201 ? 1 : 0;
        }
    EXPECT_EQ(stored, 64u);
}

TEST(DurabilityPostgres, RestartOfTheDatabaseUnderLoadLosesNothing) {
    Service service(StoreKind::Postgres, kNoLimits);
    std::vector<Outbox> boxes;
    {
        auto c = service.Client();
        boxes = Prepare(c, 4, 30);
    }
    std::atomic<int> acks{0}, unavailable{0};
    std::vector<std::thread> senders;
    const int port = service.Server().Port();
    for (auto& box : boxes)
        senders.emplace_back([&, port] {
            ServiceClient c(port, 5);
            for (const auto& [ticket, record] : box.games) {
                // The outbox's loop: send until the service says it has the game.
                for (int attempt = 0; attempt < 200; ++attempt) {
                    const auto a = c.Submit(box.player, ticket, record);
                    if (a.status == 201 || a.status == 200) {
                        ++acks;
                        break;
                    }
                    EXPECT_TRUE(a.status == 503 || a.status == 0) << a.status << " " << a.body.dump();
                    if (a.status == 503) {
                        EXPECT_EQ(a.retryAfter, "1");
                    }
                    ++unavailable;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                // Spread over a second or so, so the restart comes in the middle of the sending.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    while (acks < 10)
        std::this_thread::yield();
    service.Postgres()->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    service.Postgres()->Start();
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(acks, 120);
    EXPECT_GT(unavailable, 0) << "the restart came too late to be under load";
    auto c = service.Client();
    const auto board = c.Get("/v1/leaderboards/0?limit=10").body["entries"];
    EXPECT_EQ(board.size(), 4u);
    for (const auto& box : boxes)
        for (const auto& [ticket, record] : box.games)
            EXPECT_EQ(c.Get("/v1/games/" + ticket["id"].get<std::string>()).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, DurabilityTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return StoreName(p.param); });

} // namespace
