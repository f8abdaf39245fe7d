#pragma once
// The player's progress in the key-value store: the session record ("json_save"), the history
// record ("json_history": board type last played, best scores and unfinished boards), the loss
// counter and the switches written by the screens. Works on StaticData; holds no state itself.

#include <string>
#include <string_view>

class SaveManager {
public:
    SaveManager() = delete;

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
};
