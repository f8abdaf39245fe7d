/*
 * Checks the text scripts that drive the game, first as parsed commands and then as batches run by
 * the frame driver. Parse turns each non-blank, non-comment line into one command with its source
 * line, or yields nothing and fills the error string. The driver takes such text through
 * StartScript, advances it with RunFrame, and reports the outcome through TakeScriptState, which
 * is asked after each frame.
 */
#include "engine/frame/Script.h"

#include "engine/frame/EngineFrameDriver.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Script, ParsesEveryVerbAndSkipsCommentsAndBlankLines) {
    std::string error;
    const auto s = eng::Script::Parse(
        "# set-up\n\nwait 1.5\nclick PlayButton\ntap 540 960\nswipe up\nswipe left Other\nkey escape\n"
        "shot a.png\ndump a.txt  # trailing comment\nframes f.txt\nquit\n",
        "s.txt", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands().size(), 10u);
    EXPECT_FLOAT_EQ(s->commands()[0].number, 1.5f);
    EXPECT_EQ(s->commands()[3].text, "BoardTouchArea") << "swipes default to the board";
    EXPECT_EQ(s->commands()[4].text, "Other");
    EXPECT_EQ(s->commands()[5].key, eng::Key::Escape);
    EXPECT_EQ(s->commands()[7].line, 10);
}

TEST(Script, MalformedLinesNameTheFileAndLine) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"wait\n", "s.txt:1: wait needs"},       {"wait -1\n", "s.txt:1: wait needs"},
        {"wait nan\n", "s.txt:1: wait needs"},   {"\nclick\n", "s.txt:2: click needs"},
        {"tap 1\n", "s.txt:1: tap needs"},       {"swipe sideways\n", "s.txt:1: swipe needs"},
        {"key f13\n", "s.txt:1: key needs"},     {"key shift+enter\n", "s.txt:1: key needs"},
        {"pad x\n", "s.txt:1: pad needs"},       {"pad\n", "s.txt:1: pad needs"},
        {"quit now\n", "s.txt:1: quit takes"},   {"jump\n", "s.txt:1: unknown command 'jump'"},
        {"frames\n", "s.txt:1: frames needs"},   {"wait 1e\n", "s.txt:1: wait needs"},
        {"wait 1.5s\n", "s.txt:1: wait needs"},  {"wait +1\n", "s.txt:1: wait needs"},
        {"wait 1e999\n", "s.txt:1: wait needs"}, {"wait .\n", "s.txt:1: wait needs"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::Script::Parse(c.source, "s.txt", error)) << c.source;
        // rfind with position 0 can match only at the start, so this is a prefix test. The file,
        // line and verb are fixed while the rest of the message stays free to change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << " gave: " << error;
    }
}

TEST(Script, NumbersReadTheSameWhateverTheLocale) {
    const struct {
        const char* text;
        float value;
    } cases[] = {{"2", 2.f}, {"0.25", 0.25f}, {".5", 0.5f}, {"3.", 3.f}, {"1e1", 10.f}, {"2.5E-1", 0.25f}, {"0", 0.f}};
    for (const auto& c : cases) {
        std::string error;
        // Each text is read by two verbs, so both must accept the same number forms. The -1.5
        // shows that tap takes a negative coordinate, although wait refuses a negative time.
        const auto s =
            eng::Script::Parse(std::string("wait ") + c.text + "\ntap -1.5 " + c.text + "\n", "s.txt", error);
        ASSERT_TRUE(s) << c.text << ": " << error;
        EXPECT_FLOAT_EQ(s->commands()[0].number, c.value) << c.text;
        EXPECT_FLOAT_EQ(s->commands()[1].x, -1.5f);
        EXPECT_FLOAT_EQ(s->commands()[1].y, c.value) << c.text;
    }
}

TEST(Script, FocusKeysAndPadButtonsArriveAsTheKeysTheyStandFor) {
    std::string error;
    const auto s =
        eng::Script::Parse("key tab\nkey shift+tab\npad a\npad b\npad start\npad left\npad rb\n", "s.txt", error);
    ASSERT_TRUE(s) << error;
    // Several inputs share a key: pad rb gives the same Tab as the keyboard, and pad b gives
    // Escape. Shift+tab is a key of its own, BackTab, rather than Tab with a modifier.
    const eng::Key expected[] = {eng::Key::Tab,   eng::Key::BackTab, eng::Key::Enter, eng::Key::Escape,
                                 eng::Key::Start, eng::Key::Left,    eng::Key::Tab};
    // Fatal on a mismatch, because the loop below indexes the commands by the length of the
    // expected list.
    ASSERT_EQ(s->commands().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(s->commands()[i].key, expected[i]) << "line " << i + 1;
}

// The page's tesk.run: batch after batch on one game, which plays on after each; only an explicit
// quit ends it.
TEST(Script, ThePagesBatchesLeaveTheGamePlaying) {
    test::TestEngine te;
    te.Load([] {});
    // One driver and one engine serve all the batches, so each starts from the state the last one
    // left.
    eng::EngineFrameDriver driver(te.engine);
    const auto runBatch = [&](const std::string& lines) {
        std::string error;
        // Non-fatal checks are used throughout this lambda because the ASSERT macros return void
        // and it returns bool.
        EXPECT_TRUE(driver.StartScript(lines, error)) << error;
        EXPECT_EQ(driver.IdleSeconds(), 0.0) << "a running batch feeds a frame at a time";
        // The cap turns a batch that never finishes into a test failure instead of a hang.
        for (int frame = 0; frame < 100; ++frame) {
            // Kept from the very frame in which the batch finishes, since that is what tells a
            // plain end (true, the game goes on) from a quit (false).
            const bool going = driver.RunFrame();
            const auto st = driver.TakeScriptState(error);
            if (st == eng::FrameDriver::ScriptState::Finished) return going;
            EXPECT_NE(st, eng::FrameDriver::ScriptState::Failed) << error;
        }
        ADD_FAILURE() << "the batch never finished";
        return false;
    };
    EXPECT_TRUE(runBatch("key left\nwait 0.1"));
    EXPECT_TRUE(runBatch("key h"));
    // Asked before the last batch, whose quit is what makes RunFrame return false.
    EXPECT_FALSE(te.engine.quitting());
    EXPECT_FALSE(runBatch("wait 0.05\nquit"));
}

} // namespace
