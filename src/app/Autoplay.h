#pragma once
// `tesk --autoplay N --rules`: the hint's search plays N games on the plain board model, without
// the screens. The same rules, search and new-tile draws as through the game, at a fraction of the
// cost: nothing is animated, drawn or saved, so long runs (thousands of games) take minutes.

#include <cstdint>

// Plays `games` games of board type `type`, game k from seed + k - 1; one line a game on stdout,
// then the summary. Returns the exit code.
int RunRuleAutoplay(int games, int type, std::uint32_t seed);
