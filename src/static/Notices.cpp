#include "static/Notices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/platform/Catalog.h"
#include "static/StaticData.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "engine/platform/FrameHost.h"
#endif

void Notices::Post(Notice notice) {
    auto& waiting = StaticData::state.notices;
    if (std::find(waiting.begin(), waiting.end(), notice) != waiting.end()) return;
    waiting.push_back(std::move(notice));
    // An idle game sleeps until something changes: the card must come at once.
    eng::Engine::MarkDirty();
}

bool Notices::Waiting() {
    return !StaticData::state.notices.empty();
}

Notice Notices::Take() {
    auto& waiting = StaticData::state.notices;
    Notice n = std::move(waiting.front());
    waiting.erase(waiting.begin());
    return n;
}

namespace {

// A path as the player can find it again, whatever folder the game was started from.
std::string Whole(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

} // namespace

// The texts of every notice, in the player's language.

Notice Notices::FolderInUse(const std::string& folder) {
    return {
        eng::Tr("Tesk is already open"),
        eng::Tr("Another Tesk is playing on this data folder. Close it and start again: two at once would lose games."),
        Whole(folder), eng::Tr("Quit"), true};
}

Notice Notices::StoreNotKept(const std::string& file) {
    return {eng::Tr("Progress not saved"),
            eng::Tr("Tesk cannot use its save file. You can play, but nothing of this run is kept."), Whole(file),
            eng::Tr("Play"), false};
}

Notice Notices::OpenInAnotherTab() {
    return {eng::Tr("Tesk is open in another tab"),
            eng::Tr("Nothing you do in this tab is saved. Play in the other tab to keep your games."), "",
            eng::Tr("Play"), false};
}

Notice Notices::StorageRefused() {
    return {eng::Tr("Progress not saved"),
            eng::Tr("The browser did not store your last moves; its storage may be full. Play on: Tesk keeps trying."),
            "", eng::Tr("Play"), false};
}

Notice Notices::StorageBack() {
    return {eng::Tr("Progress saved again"),
            eng::Tr("The browser stores Tesk's progress again: nothing of this run was lost."), "", eng::Tr("OK"),
            false};
}

Notice Notices::StorageUnreadable() {
    return {eng::Tr("Saved games not read"),
            eng::Tr("The browser did not give Tesk its saved games. You can play, but nothing of this run is kept."),
            "", eng::Tr("Play"), false};
}

Notice Notices::OnlineOn() {
    return {eng::Tr("Online leaderboard"),
            eng::Tr("Your finished games and an anonymous player number now go to the online leaderboard. Nothing "
                    "else leaves this device."),
            "", eng::Tr("OK"), false};
}

#if defined(__EMSCRIPTEN__)
// For the page (web/tesk-pre.js), which sees the browser's storage: its notices on the game's card.
// 1: another tab holds the saves, 2: a write was refused, 3: writes go through again, 4: the saves
// could not be read.
extern "C" EMSCRIPTEN_KEEPALIVE void tesk_notice(int kind) {
    switch (kind) {
    case 1: Notices::Post(Notices::OpenInAnotherTab()); break;
    case 2: Notices::Post(Notices::StorageRefused()); break;
    case 3: Notices::Post(Notices::StorageBack()); break;
    case 4: Notices::Post(Notices::StorageUnreadable()); break;
    default: return;
    }
    // The page calls between frames, maybe while the loop rests.
    eng::FrameHost::Wake();
}
#endif
