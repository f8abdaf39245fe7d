// Playing the board through the real binary: swipes, the store after quitting, continuing.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

namespace {

// A data folder whose player accepted the terms on an earlier run, so no dialog covers the board.
std::string PreparedDataDir(const TempDir& dir) {
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    eng::Prefs::Open(data);
    eng::Prefs::SetInt("gdprconsent", 1);
    eng::Prefs::Close();
    return data;
}

std::string StoredText(const std::string& data, const std::string& key) {
    eng::Prefs::Open(data);
    std::string v = eng::Prefs::GetString(key);
    eng::Prefs::Close();
    return v;
}

// The unfinished 4x4 board inside the history record: "l":{"0":"..."}.
std::string SavedBoard(const std::string& history) {
    const std::string marker = "\"0\":\"";
    const size_t l = history.find("\"l\"");
    const size_t at = l == std::string::npos ? l : history.find(marker, l);
    if (at == std::string::npos) return {};
    const size_t from = at + marker.size();
    return history.substr(from, history.find('"', from) - from);
}

std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> out;
    std::stringstream in(record);
    for (std::string f; std::getline(in, f, '-');)
        out.push_back(f);
    return out;
}

// Values on the tiles shown in a scene dump, sorted.
std::vector<std::string> ShownTiles(const std::string& dump) {
    std::vector<std::string> out;
    const size_t begin = dump.find("Cells");
    const size_t end = dump.find("Flash", begin);
    std::stringstream in(dump.substr(begin, end - begin));
    for (std::string line; std::getline(in, line);) {
        const size_t t = line.find("Number text=\"");
        if (t == std::string::npos) continue;
        const size_t from = t + 13;
        out.push_back(line.substr(from, line.find('"', from) - from));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ShownScore(const std::string& dump) {
    const size_t t = dump.find("ScorePanelValue text=\"");
    if (t == std::string::npos) return {};
    const size_t from = t + 22;
    return dump.substr(from, dump.find('"', from) - from);
}

// Script lines that bring the board to the front: through the start screen's play control when
// the scene opens on the start screen, nothing when it opens on the board. Running the probe also
// makes the next run a later start (no welcome pop-up).
std::string EnterBoard(const TempDir& dir, const std::string& data) {
    const std::string probe = dir.File("probe.txt");
    const std::string script = dir.Write("probe-script.txt", "wait 1.5\ndump " + probe + "\nquit\n");
    const auto r = RunTesk({"--headless", "--data-dir", data, "--script", script});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string dump = ReadFile(probe);
    return dump.find("StartContainer") != std::string::npos ? "wait 4.3\nclick PlayButton\nwait 0.6\n" : "wait 0.5\n";
}

} // namespace

TEST(BoardPlay, SwipesPlayTheBoardAndTheStoreKeepsItForTheNextRun) {
    TempDir dir;
    const std::string data = PreparedDataDir(dir);
    const std::string dump1 = dir.File("after-play.txt");
    const std::string play = dir.Write("play.txt", EnterBoard(dir, data) +
                                                       "swipe left\nwait 0.4\nswipe down\nwait 0.4\n"
                                                       "swipe right\nwait 0.4\nswipe up\nwait 0.4\n"
                                                       "key left\nwait 0.4\nkey down\nwait 0.4\n"
                                                       "dump " +
                                                       dump1 + "\nquit\n");
    const auto r1 = RunTesk({"--headless", "--seed", "7", "--data-dir", data, "--script", play});
    ASSERT_EQ(r1.exitCode, 0) << r1.output;

    // Quitting delivered the pause hook: the unfinished board is in the store.
    const std::string board = SavedBoard(StoredText(data, "json_history"));
    const std::vector<std::string> fields = Fields(board);
    ASSERT_EQ(fields.size(), 17u) << board;
    std::vector<std::string> tiles;
    for (size_t k = 0; k < 16; ++k)
        if (fields[k] != "0") tiles.push_back(fields[k]);
    std::sort(tiles.begin(), tiles.end());
    EXPECT_GE(tiles.size(), 3u) << "some swipe moved the tiles and a new one came: " << board;
    const std::string shown = ReadFile(dump1);
    EXPECT_EQ(ShownTiles(shown), tiles) << shown;
    EXPECT_EQ(ShownScore(shown), fields[16]);

    // The next run continues the same board.
    const std::string dump2 = dir.File("continued.txt");
    const std::string look = dir.Write("look.txt", EnterBoard(dir, data) + "dump " + dump2 + "\nquit\n");
    const auto r2 = RunTesk({"--headless", "--data-dir", data, "--script", look});
    ASSERT_EQ(r2.exitCode, 0) << r2.output;
    const std::string continued = ReadFile(dump2);
    EXPECT_EQ(ShownTiles(continued), tiles) << continued;
    EXPECT_EQ(ShownScore(continued), fields[16]);
    EXPECT_EQ(SavedBoard(StoredText(data, "json_history")), board);
}
