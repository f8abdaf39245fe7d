#pragma once
// The settings screen: sound and music switches, the five colour themes, how-to-play, rate-us,
// the privacy policy and continue. Switches and the theme take effect at once and are stored at
// once under their keys.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace eng {
class GameObject;
class Image;
} // namespace eng

class GameManager;
class MenuManager;
class MusicManager;

class SettingsManager : public eng::Component {
public:
    GameManager* gm = nullptr;
    // Looked up by Initialize.
    MusicManager* mum = nullptr;
    MenuManager* mm = nullptr;
    eng::GameObject* SettingsBody = nullptr;
    // Selection marks of the theme swatches, by theme number.
    std::array<eng::Image*, 5> colorBG{};
    eng::Image* soundImg = nullptr;
    eng::Image* musicImg = nullptr;
    eng::Image* contrastImg = nullptr;
    eng::Image* onlineImg = nullptr;
    eng::Sprite soundOn;
    eng::Sprite soundOff;
    eng::Sprite musicOn;
    eng::Sprite musicOff;
    eng::Sprite contrastOn;
    eng::Sprite contrastOff;
    eng::Sprite onlineOn;
    eng::Sprite onlineOff;
    // The list of languages over the settings card, and each choice's code ("" for the system's)
    // with the face that shows it chosen.
    eng::GameObject* LanguageCard = nullptr;
    std::vector<std::pair<std::string, eng::Image*>> languageFaces;
    eng::Color languageChosen;
    eng::Color languageOther;

    // Scales the body, marks the chosen theme and finds the music service.
    void Initialize(float scale);
    // Shows the off icons of switched-off switches before the screen appears.
    void Prepare();
    // Closes the screen.
    void Continue();
    // Switches sound effects on or off and stores it.
    void ToggleSound();
    // Switches the music on or off, stores it and starts or stops it.
    void ToggleMusic();
    // Switches high-contrast numbers on or off, repaints the board and stores it.
    void ToggleContrast();
    // Turns the online leaderboard on (the deployment's service) or off; on, a notice says what
    // leaves the device. Stored as "online_server".
    void ToggleOnline();
    // Opens the tutorial pop-up.
    void HowToPlay();
    // Opens the game's page in the app store.
    void RateUs();
    // Opens the publisher's privacy policy.
    void GoToPrivacy();
    // Chooses a colour theme 0..4, repaints the board and stores it.
    void ChangeTheme(int theme);
    // Shows the mark of that theme only.
    void DisplayThemeChosen(int theme);
    // Opens the list of languages, the current choice marked.
    void OpenLanguages();
    // Closes the list of languages.
    void CloseLanguages();
    // Speaks `code` from now on ("" for the system's language), stores the choice, puts every text
    // of the screens into the new language in place and closes the list.
    void ChooseLanguage(const std::string& code);
    // Marks the stored choice in the list.
    void DisplayLanguageChosen();
    // Every text under root, shown in language `from`, in the language spoken now.
    static void Retranslate(eng::GameObject& root, const std::string& from);
};
