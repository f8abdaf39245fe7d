#pragma once
// The player's progress in the key-value store; every key the game writes is written here, so this
// file says what the store holds:
//   "json_save"     the session record ({"s": starts so far})
//   "json_history"  board type last played, best scores and unfinished boards ({"v","g","b","l"})
//   "losses"        games lost, until the player has rated the game ("rated" then)
//   "nosound", "nomusic", "highcontrast", "theme"   the settings' switches
//   "language"      the language chosen in the settings (absent: the system's)
//   "install_date", "gdprconsent"                   the publisher's first-start marks
//   "online_server"  the online leaderboard's URL while the player has it on
//   "json_online"    the online account, unused tickets, games not sent yet, the boards last seen
//   "json_games", "json_games_open"                 the recorded games (GameRecords, through Store)
// Works on StaticData; holds no state itself.

#include <string>
#include <string_view>

class SaveManager {
public:
    SaveManager() = delete;

    static constexpr const char* installDateKey = "install_date";
    static constexpr const char* consentKey = "gdprconsent";

    // Session record used when none is stored yet.
    static constexpr std::string_view init_json_save = R"({"s":0})";
    // History record used when none is stored yet.
    static constexpr std::string_view init_json_history = R"({"v":0,"g":0,"b":{},"l":{}})";

    // Reads every saved record into StaticData and rewrites the two JSON records; true on the
    // first start of the application on this device.
    static bool Load();
    // Stores the current board type and its unfinished board, its best score when best is true,
    // and counts a loss when lost is true and the game is not rated.
    static void SaveGame(bool best, bool lost);
    // Writes every best score of StaticData into the history record.
    static void SaveBestScoresFromCloud();
    // Keeps the text of a saved board that is not a valid record of its type under
    // "json_history_l<type>_damaged" (or beside an earlier copy), before a new game replaces it.
    static void KeepDamagedBoard(int type, const std::string& text);

    // The settings' switches, from StaticData (sound, music, high contrast, theme).
    static void SaveSound();
    static void SaveMusic();
    static void SaveHighContrast();
    static void SaveTheme();
    // The language chosen in the settings ("fr" ...), or none (empty: speak the system's).
    static void SaveLanguage(const std::string& code);
    // The stored language choice, empty when there is none.
    [[nodiscard]] static std::string StoredLanguage();
    // The player has rated the game: no more rate-us pop-ups.
    static void SaveRated();
    // The day the game was first opened on this device; false when it was already stored.
    static bool SaveInstallDate(const std::string& day);
    // Whether the player has accepted the consent dialog, and the mark that they have.
    [[nodiscard]] static bool ConsentGiven();
    static void SaveConsent();
    // The online leaderboard's URL the player turned on, empty while it is off.
    [[nodiscard]] static std::string OnlineServer();
    static void SaveOnlineServer(const std::string& url);
    // The recorded games' texts ("json_games", "json_games_open"; GameRecords reads and writes their
    // shape), and a damaged one kept aside under key_damaged, key_damaged_2, ... (the key it went under,
    // empty when every slot is taken).
    static void SaveGames(const std::string& key, const std::string& text);
    static std::string KeepDamagedGames(const std::string& key, const std::string& text);
    // The online service's own record (OnlineService reads and writes its shape).
    [[nodiscard]] static std::string LoadOnline();
    static void SaveOnline(const std::string& text);
};
