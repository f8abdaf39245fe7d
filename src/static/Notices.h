#pragma once
// Notices: a message the player must see on screen, shown one at a time on the notice card over
// every screen (a store the game cannot keep, the data folder in use by another copy of the game).
// Anything may post one, before the scene exists too: the card shows what is waiting as soon as it
// can. Every text a notice shows is written in Notices.cpp, in one place for translation.

#include <string>

// One message on the notice card: a title, a body, an optional detail line (a file's path, drawn
// smaller and fitted to one line) and the close control's word.
struct Notice {
    std::string title;
    std::string text;
    std::string detail;
    std::string button;
    // Closing the card quits the game (nothing safe to play on behind it).
    bool quitOnClose = false;
    bool operator==(const Notice&) const = default;
};

class Notices {
public:
    Notices() = delete;

    // Queues a notice for the card; the same notice already waiting is not queued twice.
    static void Post(Notice notice);
    // True while a notice waits for the card.
    [[nodiscard]] static bool Waiting();
    // Takes the oldest waiting notice (call only when Waiting()).
    [[nodiscard]] static Notice Take();

    // The data folder is held by another copy of the game: this one must not play on it.
    [[nodiscard]] static Notice FolderInUse(const std::string& folder);
    // The store file cannot be used: the game plays on, but nothing of this run is kept.
    [[nodiscard]] static Notice StoreNotKept(const std::string& file);
    // The browser build: the game is open in another tab of the same browser, which keeps the saves;
    // this one plays on without saving.
    [[nodiscard]] static Notice OpenInAnotherTab();
    // The browser build: the browser refused to store the latest changes (its storage full, or the
    // player's settings); the page keeps trying.
    [[nodiscard]] static Notice StorageRefused();
    // The browser build: the browser stores the game's changes again after refusing them.
    [[nodiscard]] static Notice StorageBack();
    // The browser build: the browser would not give the saves back; nothing of this run is kept.
    [[nodiscard]] static Notice StorageUnreadable();
    // The player turned the online leaderboard on: what now leaves the device.
    [[nodiscard]] static Notice OnlineOn();
};
