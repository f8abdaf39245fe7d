#pragma once
// Builder of the leaderboard screen: a card with the board-type tabs, the statistics of the chosen
// type, its ten best games and the words shown while it has none.

namespace eng {
class GameObject;
}

class MenuManager;
class LeaderboardManager;

struct LeaderboardScreenParts {
    LeaderboardManager* manager = nullptr;
    // "LeaderboardContainer"; it starts inactive.
    eng::GameObject* container = nullptr;
};

// Builds the leaderboard screen under canvas; mm is the screen flow it opens and closes through.
LeaderboardScreenParts BuildLeaderboardScreen(eng::GameObject* canvas, MenuManager* mm);
