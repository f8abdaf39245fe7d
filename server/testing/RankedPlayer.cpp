/*
 * Plays a whole game from a ticket's seed and returns its record as JSON. Each turn tries the four
 * moves on copies of the board, weighs them by looking ahead, plays the best and only then draws
 * the real new tile. The search never touches the seeded source, so the draws are those of the
 * played game alone: first tiles, then one call a move.
 */
#include "RankedPlayer.h"

#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "rules/BoardType.h"
#include "rules/GameRecord.h"
#include "rules/NewTileSource.h"
#include "rules/NewTiles.h"

nlohmann::json RankedPlayer::Play(const nlohmann::json& ticket, std::int32_t maxMoves, std::uint64_t style) {
    const auto type = BoardType::FromIndexOr4x4(ticket.at("type").get<int>());
    SeededTileSource source(std::stoull(ticket.at("seed").get<std::string>()));
    GameRecord r;
    r.type = type.Index();
    r.uid = GameRecord::NowMicros();
    r.hasMoves = true;
    r.ticket = ticket.at("id").get<std::string>();
    BoardModel board(type.Side());
    for (const PlacedTile& t : NewTiles::DrawFirstTiles(source, type)) {
        r.first.push_back(t);
        board.cells[static_cast<size_t>(t.square)] = t.value;
    }
    board.biggest = board.Largest();
    // A board is weighed by its empty squares and by how its tiles snake down from one corner.
    const int side = type.Side();
    std::vector<double> snake(static_cast<size_t>(side * side));
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            // Odd rows run backwards, so the weights halve along one unbroken path. On a side of
            // 4, row 0 has exponents 0 1 2 3 and row 1 has 7 6 5 4.
            const int along = row % 2 == 0 ? column : side - 1 - column;
            snake[static_cast<size_t>(row * side + column)] = std::pow(0.5, row * side + along);
        }
    const auto weigh = [&](const BoardModel& m) {
        double w = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                w += m.At(column, row) * snake[static_cast<size_t>(row * side + column)];
        // Dividing by the largest tile keeps the scale alike early and late in a game; max avoids
        // dividing by zero. A lone 2 in the heaviest corner of a 4x4 board weighs 2 / 2 * 100 + 6
        // * 15 = 190.
        return w / std::max(1, m.Largest()) * 100.0 + 6.0 * static_cast<double>(m.EmptyCount());
    };
    // The worth of a board after a move: the new tile's chances over every empty square, each followed by
    // the best reply, `depth` moves deep. A board short of room is looked at one move further, where games
    // are lost: cheap while the board is open, and games of about a thousand moves on 4x4.
    std::function<double(const BoardModel&, int)> expect = [&](const BoardModel& afterMove, int depth) {
        double sum = 0;
        int count = 0;
        for (size_t k = 0; k < afterMove.cells.size(); ++k) {
            if (afterMove.cells[k] != 0) continue;
            BoardModel with = afterMove;
            for (const auto& [value, chance] : {std::pair{2, 0.9}, std::pair{4, 0.1}}) {
                with.cells[k] = value;
                // Stays at -1e6 when no reply changes the board, so even an unlikely loss
                // outweighs the rest: a 2 worth 150 and a 4 that loses give 0.9 * 150 - 0.1 * 1e6
                // = -99865.
                double best = -1e6;
                for (int move = 0; move < 4; ++move) {
                    BoardModel next = with;
                    if (next.Apply(move).changed)
                        best = std::max(best, depth > 1 ? expect(next, depth - 1) : weigh(next));
                }
                sum += chance * best;
            }
            ++count;
        }
        return count == 0 ? -1e6 : sum / count;
    };
    // The style reaches only this clock: two styles on one ticket make the same moves with
    // different times.
    std::uint64_t clock = style * 7919 + 1;
    while (r.moves < maxMoves && !board.IsLost()) {
        int best = -1;
        // Far below the -1e6 of a lost board, so a move is still chosen when every one of them
        // loses.
        double bestWeight = -1e18;
        BoardModel chosen;
        BoardModel::MoveResult chosenResult;
        for (int move = 0; move < 4; ++move) {
            BoardModel next = board;
            const auto result = next.Apply(move);
            if (!result.changed) continue;
            // With three or fewer empty squares left after the move, the search goes two replies
            // deep.
            const double w = expect(next, next.EmptyCount() <= 3 ? 2 : 1);
            if (w > bestWeight) {
                best = move;
                bestWeight = w;
                chosen = std::move(next);
                chosenResult = result;
            }
        }
        const auto tile = NewTiles::DrawNewTile(source, chosen, chosenResult.scoreAtNewTile, type);
        if (tile) chosen.cells[static_cast<size_t>(tile->square)] = tile->value;
        board = std::move(chosen);
        // Square 0 and value 2 fill the step when no tile was drawn.
        r.log += GameRecord::EncodeStep({best, tile ? tile->square : 0, tile ? tile->value : 2});
        clock = clock * 6364136223846793005ull + 1442695040888963407ull;
        // Times run from 180 to 579 ms. The high bits are used because the low bits of such a
        // generator repeat after few steps.
        r.times.push_back(180 + static_cast<std::uint32_t>((clock >> 33) % 400));
        ++r.moves;
    }
    r.score = board.score;
    r.largestTile = board.Largest();
    // A board lost on the very last allowed move counts as lost, not abandoned.
    r.ended = board.IsLost() ? GameRecord::End::Lost : GameRecord::End::Abandoned;
    double seconds = 0;
    for (const auto t : r.times)
        seconds += t / 1000.0;
    r.seconds = seconds;
    r.date = GameRecord::NowUtc();
    return nlohmann::json::parse(r.ToJson());
}
