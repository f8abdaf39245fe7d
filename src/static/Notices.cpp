#include "static/Notices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/platform/Catalog.h"
#include "static/StaticData.h"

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
    return {eng::Tr("Tesk is open in another tab"), eng::Tr("Play on in that tab: two at once would lose games."), "",
            eng::Tr("Close"), true};
}

Notice Notices::StorageFull() {
    return {eng::Tr("Storage is full"),
            eng::Tr("The browser has no room left for Tesk: nothing more of this run is kept."), "", eng::Tr("Play"),
            false};
}

Notice Notices::OnlineOn() {
    return {eng::Tr("Online leaderboard"),
            eng::Tr("Your finished games and an anonymous player number now go to the online leaderboard. Nothing "
                    "else leaves this device."),
            "", eng::Tr("OK"), false};
}
