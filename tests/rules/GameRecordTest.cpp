// The record's text: what it writes reads back, older records stay readable, and anything that is
// not a record is refused with a reason before it costs memory or stack.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "rules/GameRecord.h"
#include "rules/PlayedGame.h"

// Encodes 4 moves x 64 squares x 2 tile values, 512 steps in all, into one log. Square 63 is the
// last one of the largest board, 8x8. Decoding them together also shows that each step is cut out
// at the right place.
TEST(GameRecord, EveryMoveOfTheLogDecodesToWhatWasEncoded) {
    std::string log;
    std::vector<GameRecord::Step> steps;
    for (int move = 0; move < 4; ++move)
        for (std::int32_t square = 0; square < 64; ++square)
            for (std::int32_t value : {2, 4}) {
                steps.push_back({move, square, value});
                log += GameRecord::EncodeStep(steps.back());
            }
    std::string error;
    const auto back = GameRecord::DecodeLog(log, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), steps.size());
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ((*back)[k].move, steps[k].move);
        EXPECT_EQ((*back)[k].square, steps[k].square);
        EXPECT_EQ((*back)[k].value, steps[k].value);
    }
    // A step takes two characters, so the first text is half a step. The other two have the right
    // length and are refused for what they hold.
    for (const char* bad : {"A", "A*", "zA"}) {
        EXPECT_FALSE(GameRecord::DecodeLog(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(GameRecord, ReadsBackEveryFieldItWritesAndOlderRecordsWithoutTheNewOnes) {
    // The arguments are the seed, the board type and the number of moves to play.
    GameRecord g = rulestest::PlayedGame(5, 1, 30);
    // Needs more than 32 bits, so a reader that narrowed the number would be caught.
    g.uid = 1767000000000000;
    g.id = 12;
    // Exact in binary, so the text comparison below does not hinge on rounding.
    g.seconds = 7.5;
    g.date = "2026-12-25T21:00:00Z";
    g.ticket = "t-42";
    g.hint = true;
    g.autoplay = true;
    std::string error;
    const auto back = GameRecord::FromJson(g.ToJson(), error);
    ASSERT_TRUE(back) << error;
    // Comparing the texts covers the fields ToJson writes, but would miss one that it left out on
    // both sides. That is why times, first tiles, ticket and flags are also checked one by one.
    EXPECT_EQ(back->ToJson(), g.ToJson());
    // Read from a value already parsed (the server's body), the record is the same.
    const auto fromValue = GameRecord::FromJsonValue(nlohmann::json::parse(g.ToJson()), error);
    ASSERT_TRUE(fromValue) << error;
    EXPECT_EQ(fromValue->ToJson(), g.ToJson());
    EXPECT_EQ(fromValue->times, g.times);
    EXPECT_EQ(back->times, g.times);
    EXPECT_EQ(back->first, g.first);
    EXPECT_EQ(back->ticket, "t-42");
    EXPECT_TRUE(back->hint);
    EXPECT_TRUE(back->autoplay);

    // A record kept before times, tickets and flags were.
    const std::string old = R"({"uid":1,"id":1,"type":0,"score":4,"largest":4,"moves":1,"seconds":1.0,)"
                            R"("date":"2026-05-04T18:30:00Z","takeBack":false,"ended":"abandoned",)"
                            R"("startScore":0,"first":[[0,2],[1,2]],"log":"AE"})";
    const auto older = GameRecord::FromJson(old, error);
    ASSERT_TRUE(older) << error;
    EXPECT_TRUE(older->times.empty());
    EXPECT_TRUE(older->ticket.empty());
    EXPECT_FALSE(older->hint || older->autoplay);
    // The texts must match character for character, so empty times, an empty ticket and flags that
    // are off have to be left out on writing, not written as empty values.
    EXPECT_EQ(older->ToJson(), old) << "an older record writes back as it was";
}

TEST(GameRecord, RefusesWhatIsNoRecordWithItsReason) {
    // Stops right before the value of "first", so each case below completes an otherwise good
    // record with one fault.
    const std::string head = R"({"type":0,"score":4,"largest":4,"moves":1,"ended":"lost","first":)";
    struct Bad {
        std::string text;
        std::string reason;
    };
    // Type 0 has 16 squares, so 64 is off its board, and a log of one move allows one time. The
    // text of spaces is one character past the limit and is refused for its length. Type 4 is one
    // past the last type.
    const Bad cases[] = {
        {head + R"([[0,2],[1,3]],"log":"AE"})", "is no tile"},
        {head + R"([[0,2],[64,2]],"log":"AE"})", "off the board"},
        {head + R"([[0,2],[1,2]],"log":"AEA"})", "odd number"},
        {head + R"([[0,2],[1,2]],"log":"AE","times":[1,2]})", "one a move"},
        {head + R"([[0,2],[1,2]],"log":"AE","times":[-1]})", "milliseconds"},
        {head + R"([[0,2],[1,2]],"log":"AE","times":"1"})", "one a move"},
        {head + R"([[0,2],[1,2]],"log":"AE","times":[[1]]})", "milliseconds"},
        {head + R"([[0,2],[1,2]],"log":"AE","times":[3600001]})", "milliseconds"},
        {head + R"([[0,2],[1,2]],"log":"AE","hint":1})", "\"hint\""},
        {head + R"([[0,2],[1,2]],"log":"AE","autoplay":"yes"})", "\"autoplay\""},
        {head + R"([[0,2],[1,2]],"log":"AE","ticket":7})", "\"ticket\""},
        {head + R"([[0,2],[1,2]],"log":"AE","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nested deeper"},
        {std::string(GameRecord::maxTextSize + 1, ' '), "longer than"},
        {R"({"type":4,"score":4,"largest":4,"moves":1,"ended":"lost"})", "\"type\""},
        {"[1,2]", "no JSON object"},
    };
    for (const Bad& bad : cases) {
        std::string error;
        EXPECT_FALSE(GameRecord::FromJson(bad.text, error)) << bad.text.substr(0, 120);
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        // The same record already parsed is refused for the same reason (its text's size and depth are the
        // reader's to bound).
        if (bad.reason == "nested deeper" || bad.reason == "longer than") continue;
        // Otherwise the message left by FromJson could satisfy the check on the second reader.
        error.clear();
        // The parser throws on malformed text, so every case that gets here must be well-formed
        // JSON with its fault in the content.
        EXPECT_FALSE(GameRecord::FromJsonValue(nlohmann::json::parse(bad.text), error)) << bad.text.substr(0, 120);
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
    // Brackets inside a string are text, not nesting.
    std::string error;
    // The fifty brackets are never closed, so a depth count that did not skip strings would end
    // fifty levels deep.
    EXPECT_TRUE(
        GameRecord::FromJson(head + R"([[0,2],[1,2]],"log":"AE","date":")" + std::string(50, '[') + R"("})", error))
        << error;
}
