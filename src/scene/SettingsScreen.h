#pragma once
// Builder of the settings screen: the sound and music switches, the five theme swatches with their
// selection rings, how-to-play, rate-us, privacy policy and continue.

namespace eng {
class GameObject;
}

class MenuManager;
class GameManager;
class SettingsManager;

struct SettingsScreenParts {
    SettingsManager* manager = nullptr;
    // "SettingsContainer"; it starts inactive.
    eng::GameObject* container = nullptr;
};

// Builds the settings screen under canvas; gm receives theme changes, mm is the screen flow.
SettingsScreenParts BuildSettingsScreen(eng::GameObject* canvas, MenuManager* mm, GameManager* gm);
