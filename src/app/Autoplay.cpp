/*
 * Plays the games in turn with one shared search, printing each as it ends and tallying scores and
 * largest tiles for the summary.
 */
#include "app/Autoplay.h"

#include <cstdio>
#include <map>

#include "game/HintSearch.h"
#include "game/RulePlayer.h"
#include "rules/BoardType.h"
#include "scene/Autoplayer.h"

int RunRuleAutoplay(int games, int type, std::uint32_t seed) {
    HintSearch search;
    const HintSearch::Limits limits = HintSearch::LimitsForSide(BoardType::FromIndexOr4x4(type).Side());
    std::map<std::int32_t, int> byLargest;
    double scores = 0;
    for (int k = 1; k <= games; ++k) {
        // With seed 7, game 3 gets 9; the unsigned sum wraps past its maximum to 0.
        const RulePlayer::Game g = RulePlayer::Play(type, seed + static_cast<std::uint32_t>(k - 1), search, limits);
        std::printf("%s\n", Autoplayer::GameLine(k, g.score, g.largest, g.moves, g.searchMs).c_str());
        std::fflush(stdout);
        scores += g.score;
        ++byLargest[g.largest];
    }
    // Zero games give a mean of 0.0 instead of a division by zero.
    std::printf("%s\n", Autoplayer::SummaryLine(games, games > 0 ? scores / games : 0.0, byLargest).c_str());
    return 0;
}
