/*
 * Feeds hand-built board texts to BoardRecord::Read: side times side squares, then the score,
 * joined by dashes. One test covers the limits and the match between text and side, the other the
 * form of the score.
 */
#include "static/BoardRecord.h"

#include "rules/BoardType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each square leaves its dash behind, so a further square or the score can be appended directly.
std::string Empty(int squares) {
    std::string s;
    for (int k = 0; k < squares; ++k)
        s += "0-";
    return s;
}

TEST(BoardRecord, ReadsWhatTheWriterMakesOnEveryBoardSize) {
    for (int type = 0; type < 4; ++type) {
        const int side = BoardType::FromIndexOr4x4(type).Side();
        const int n = side * side;
        // For side 4, n is 16: 2, 4, 13 empty squares and 2^30 fill the board, then comes the
        // largest 32-bit signed score.
        const std::string text = "2-4-" + Empty(n - 3) + "1073741824-2147483647";
        const auto board = BoardRecord::Read(text, side);
        ASSERT_TRUE(board) << text;
        ASSERT_EQ(board->squares.size(), static_cast<size_t>(n));
        EXPECT_EQ(board->squares[0], 2);
        EXPECT_EQ(board->squares[1], 4);
        EXPECT_EQ(board->squares[static_cast<size_t>(n - 1)], 1073741824);
        EXPECT_EQ(board->score, 2147483647);
        // The same text is the wrong size for every other board.
        for (int other = 0; other < 4; ++other) {
            if (other != type) {
                EXPECT_FALSE(BoardRecord::Read(text, BoardType::FromIndexOr4x4(other).Side())) << other;
            }
        }
    }
    EXPECT_FALSE(BoardType::FromIndex(4));
    // A side of zero is refused rather than read as a board without squares.
    EXPECT_FALSE(BoardRecord::Read("2-0", 0));
}

TEST(BoardRecord, RejectsScoresOutOfRange) {
    // Sixteen squares fit side 4, so only the score can cause a refusal.
    const std::string tiles = "2-" + Empty(15);
    for (const char* score : {"2147483648", "-1", "+4", " 4", "4 ", "", "0x10"})
        EXPECT_FALSE(BoardRecord::Read(tiles + score, 4)) << '"' << score << '"';
    EXPECT_TRUE(BoardRecord::Read(tiles + "0", 4));
}

} // namespace
