// The end of a game through the real binary: a saved board one swipe from the end is continued
// from the start screen, lost, and the game-over screen, the scene dump and the store agree.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Prefs.h"
#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

namespace {

// 4x4, full but for the top-left square: a swipe to the left ends the game at 1000 points.
constexpr const char* kLosingBoard = "2-4-2-4-4-2-4-2-2-4-2-64-0-8-16-32-1000";

void WriteStore(const std::string& dataDir, int losses) {
    eng::Prefs::Open(dataDir);
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history",
                          std::string(R"({"v":0,"g":0,"b":{"0":5000},"l":{"0":")") + kLosingBoard + R"("}})");
    eng::Prefs::SetInt("gdprconsent", 1);
    eng::Prefs::SetInt("losses", losses);
    eng::Prefs::Close();
}

} // namespace

TEST(EndOfGameBinary, ALosingSwipeOnAContinuedBoardShowsYouLostAndStoresTheLoss) {
    TempDir dir;
    const std::string data = dir.File("data");
    WriteStore(data, 2);
    const std::string dump = dir.File("lost.txt");
    const std::string shot = dir.File("lost.png");
    // The start screen opens with its logo animation (about 4 s) before its controls show.
    const std::string script = dir.Write("s.txt", "wait 4.5\nclick PlayButton\nwait 1.0\nswipe left\nwait 1.0\ndump " +
                                                      dump + "\nshot " + shot + "\nquit\n");
    const auto r = RunTesk({"--headless", "--seed", "3", "--data-dir", data, "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::string scene = ReadFile(dump);
    EXPECT_NE(scene.find("LostContainer"), std::string::npos) << scene;
    EXPECT_NE(scene.find("LostTitle text=\"YOU LOST!\""), std::string::npos) << scene;
    EXPECT_NE(scene.find("LostScoreLabel text=\"Score\""), std::string::npos);
    EXPECT_NE(scene.find("LostScoreValue text=\"1000\""), std::string::npos);
    EXPECT_EQ(scene.find("MilestoneScreen"), std::string::npos);
    EXPECT_GT(ReadFile(shot).size(), 8u);

    eng::Prefs::Open(data);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 3);
    EXPECT_NE(eng::Prefs::GetString("json_history").find(R"("l":{"0":""})"), std::string::npos)
        << eng::Prefs::GetString("json_history");
    eng::Prefs::Close();
}
