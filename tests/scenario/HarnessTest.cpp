// The command line and the script harness, through the real binary.

#include <gtest/gtest.h>

#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

TEST(CommandLine, RejectsBadFlagsWithUsageAndExitCode2) {
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--window", "12x"}, "--window wants WIDTHxHEIGHT"},
        {{"--window", "x600"}, "--window wants WIDTHxHEIGHT"},
        {{"--window", "540x960x2"}, "--window wants WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "99999999999"}, "--seed wants a whole number"},
        {{"--data-dir"}, "--data-dir needs a value"},
    };
    for (const auto& c : cases) {
        const auto r = RunTesk(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: tesk"), std::string::npos) << r.output;
    }
}

TEST(CommandLine, VersionAndHelpExitCleanly) {
    const auto v = RunTesk({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.output.rfind("tesk ", 0), 0u) << v.output;
    const auto h = RunTesk({"--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.output.find("--headless"), std::string::npos);
}

TEST(Script, ClicksDumpsAndCapturesHeadless) {
    TempDir dir;
    const std::string shot = dir.File("screen.png");
    const std::string dump = dir.File("scene.txt");
    const std::string script = dir.Write("s.txt", "# a comment\n\nwait 0.5\nshot " + shot + "\ndump " + dump +
                                                      "\nkey escape\nwait 0.1\nquit\n");
    const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string png = ReadFile(shot);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_FALSE(ReadFile(dump).empty());
}

TEST(Script, ReportsTheLineAndReasonOfAnErrorWithExitCode2) {
    TempDir dir;
    struct Case {
        std::string source;
        std::string expect;
    };
    const Case cases[] = {
        {"wait 0.1\njump 3\n", "s.txt:2: unknown command 'jump'"},
        {"wait soon\n", "s.txt:1: wait needs one non-negative number"},
        {"swipe sideways\n", "s.txt:1: swipe needs left, right, up or down"},
        {"wait 0.1\n\nclick NoSuchObject\n", "s.txt:3: no active object named 'NoSuchObject'"},
        {"key hyperspace\n", "s.txt:1: key needs one of"},
    };
    for (const auto& c : cases) {
        const std::string script = dir.Write("s.txt", c.source);
        const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
        EXPECT_EQ(r.exitCode, 2) << c.source;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    }
    const auto missing = RunTesk({"--headless", "--script", dir.File("absent.txt")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("cannot read the script file"), std::string::npos) << missing.output;
}
