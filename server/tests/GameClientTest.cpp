// The real game against the real service: `tesk --server` makes its account, takes tickets, plays a
// game on one, and the game it sends is replayed and ranked by tesk-server; its record on the
// service is the one the game kept.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Service.h"

namespace {

namespace fs = std::filesystem;

// The game binary at the top of the build tree.
std::string GameBinary() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tesk").string();
}

// Runs the game headless on a script; its exit code.
int RunGame(const fs::path& dataDir, int port, const std::string& script) {
    const fs::path file = dataDir.parent_path() / "script.txt";
    std::ofstream(file) << script;
    const std::string cmd = "'" + GameBinary() + "' --headless --data-dir '" + dataDir.string() +
                            "' --server http://127.0.0.1:" + std::to_string(port) + " --script '" + file.string() +
                            "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameClient, AGamePlayedOnATicketIsReplayedAndRankedByTheService) {
    Service service(StoreKind::Sqlite);
    char name[] = "/tmp/tesk-client-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    const fs::path data = dir / "data";

    // A first start: the consent, the welcome, and time enough for the account and the tickets.
    ASSERT_EQ(RunGame(data, service.Server().Port(), "wait 1\nkey enter\nwait 2\nkey escape\nwait 20\nquit\n"), 0);
    // A game on a ticket: a few moves, then New Game ends it (abandoned) and it goes to the service.
    ASSERT_EQ(RunGame(data, service.Server().Port(),
                      "wait 5\nclick PlayButton\nwait 1\nkey left\nwait 0.5\nkey down\nwait 0.5\nkey right\nwait 0.5\n"
                      "key down\nwait 0.5\nkey left\nwait 0.5\nclick BoardNewGame\nwait 0.5\nquit\n"),
              0);

    ServiceClient c = service.Client();
    const auto board = c.Get("/v1/leaderboards/0?period=all&limit=10");
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.body.dump() << service.Server().Errors();
    const auto& entry = board.body["entries"][0];
    // Five keys, each a move unless the board could not go that way.
    EXPECT_GE(entry["moves"].get<int>(), 1);
    EXPECT_LE(entry["moves"].get<int>(), 5);
    const std::string id = entry["game"].is_string() ? entry["game"].get<std::string>() : entry["game"].dump();
    const auto game = c.Get("/v1/games/" + id);
    ASSERT_EQ(game.status, 200) << game.body.dump();
    EXPECT_EQ(game.body["record"]["moves"], entry["moves"]);
    EXPECT_EQ(game.body["record"]["score"], entry["score"]);
    EXPECT_EQ(game.body["record"]["ended"], "abandoned");
    fs::remove_all(dir);
}

} // namespace
