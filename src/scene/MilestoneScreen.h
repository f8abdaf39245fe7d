#pragma once
// Builder of the milestone screen: a veil over the board and a card with the value of the new
// largest tile on a tile of its own, and the control that closes it.

namespace eng {
class GameObject;
}

class MenuManager;
class MilestoneManager;

struct MilestoneScreenParts {
    MilestoneManager* manager = nullptr;
    // The screen's object, "MilestoneScreen"; it starts inactive.
    eng::GameObject* screen = nullptr;
};

// Builds the milestone screen under canvas; mm lends the opening curve and the interstitials.
MilestoneScreenParts BuildMilestoneScreen(eng::GameObject* canvas, MenuManager* mm);
