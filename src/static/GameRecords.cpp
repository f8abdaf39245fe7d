#include "static/GameRecords.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "rules/BoardType.h"
#include "static/JsonText.h"
#include "static/SaveManager.h"

namespace {

std::string BoardName(std::int32_t type) {
    const auto t = BoardType::FromIndex(type);
    return t ? std::string(t->Name()) : "?";
}

using Json = nlohmann::ordered_json;

// Unreadable text goes aside rather than being overwritten, so the games can still be recovered
// by hand. Every distinct damaged text is kept (key_damaged, key_damaged_2, ...): a second damage
// holds the games recorded since the first.
void KeepDamaged(const std::string& key, const std::string& text, const std::string& why) {
    const std::string kept = SaveManager::KeepDamagedGames(key, text);
    eng::Log::Warn("games: " + key + " " + why +
                   (kept.empty() ? "; there is no room left to keep the text" : "; the text is kept under " + kept));
}

// Game numbers run from 1 up to the largest integer a double holds exactly, so the numbers read
// the same in every JSON reader (the browser's included); a stored number outside is damage.
constexpr std::int64_t kLargestId = (std::int64_t{1} << 53) - 1;

// The number for a new game: one past the largest, or the lowest free one once the largest is taken.
std::int64_t NextId(const std::vector<GameRecord>& games) {
    std::int64_t largest = 0;
    for (const GameRecord& g : games)
        largest = std::max(largest, g.id);
    if (largest < kLargestId) return largest + 1;
    std::set<std::int64_t> taken;
    for (const GameRecord& g : games)
        taken.insert(g.id);
    std::int64_t id = 1;
    while (taken.count(id) != 0)
        ++id;
    return id;
}

// The record's top object when its text has the shape this version writes; null otherwise.
Json ShapeOf(const std::string& key, const std::string& text, const char* member, Json::value_t kind) {
    bool cut = false;
    Json o = JsonText::Parse(text, &cut);
    // The parts nested too deep are cut off (their games read as damaged): the text goes aside whole.
    if (cut) KeepDamaged(key, text, "nests deeper than " + std::to_string(JsonText::kMaxDepth) + " levels");
    const bool usable = !o.is_discarded() && o.is_object() && o.contains("v") && o["v"].is_number_integer() &&
                        o["v"].get<std::int64_t>() == GameRecords::shapeVersion && o.contains(member) &&
                        o[member].type() == kind;
    if (!usable) {
        KeepDamaged(key, text, "cannot be read");
        return nullptr;
    }
    return o;
}

Json ReadShape(const std::string& key, const char* member, Json::value_t kind) {
    if (!eng::Prefs::HasKey(key)) return nullptr;
    return ShapeOf(key, eng::Prefs::GetString(key), member, kind);
}

std::string Dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record of the games in play as it was last read or written, as the texts of its members in
// their order (those of "open" one by one, by board type). The board is saved after every move
// in the page: when the store still holds this text, the save changes one game's text and puts
// the record together again, instead of parsing the whole record and every game in it anew.
struct OpenTexts {
    using Members = std::vector<std::pair<std::string, std::string>>;
    bool known = false;
    std::string text;
    Members top;  // "open" stands for the games' place
    Members open; // board type -> the game's text

    void Read(const Json& o) {
        top.clear();
        open.clear();
        for (const auto& [name, value] : o.items())
            top.emplace_back(name, name == "open" ? std::string() : Dumped(value));
        for (const auto& [type, game] : o["open"].items())
            open.emplace_back(type, Dumped(game));
    }

    void Set(const std::string& type, const std::optional<std::string>& game) {
        const auto it = std::find_if(open.begin(), open.end(), [&](const auto& m) { return m.first == type; });
        if (!game) {
            if (it != open.end()) open.erase(it);
        } else if (it != open.end()) {
            it->second = *game;
        } else {
            open.emplace_back(type, *game);
        }
    }

    // The record's text, as the JSON writer writes it.
    [[nodiscard]] std::string Write() const {
        const auto put = [](std::string& out, const Members& members, const std::string* games) {
            out += '{';
            for (size_t k = 0; k < members.size(); ++k) {
                if (k > 0) out += ',';
                out += Dumped(Json(members[k].first));
                out += ':';
                out += games != nullptr && members[k].first == "open" ? *games : members[k].second;
            }
            out += '}';
        };
        std::string games;
        put(games, open, nullptr);
        std::string out;
        put(out, top, &games);
        return out;
    }
};

OpenTexts lastOpen;

struct Loaded {
    std::vector<GameRecord> games;
};

Loaded LoadAll() {
    Loaded l;
    const Json o = ReadShape(GameRecords::key, "games", Json::value_t::array);
    if (o.is_null()) return l;
    bool damaged = false;
    std::set<std::int64_t> ids;
    for (const Json& entry : o["games"]) {
        std::string error;
        auto game = JsonText::HoldsCut(entry)
                        ? std::nullopt
                        : GameRecord::FromJson(entry.dump(-1, ' ', false, Json::error_handler_t::replace), error);
        if (!game || game->ended == GameRecord::End::Playing || game->id <= 0 || game->id > kLargestId ||
            !ids.insert(game->id).second) {
            damaged = true;
            continue;
        }
        l.games.push_back(std::move(*game));
    }
    if (damaged) KeepDamaged(GameRecords::key, eng::Prefs::GetString(GameRecords::key), "holds unreadable games");
    std::stable_sort(l.games.begin(), l.games.end(),
                     [](const GameRecord& a, const GameRecord& b) { return a.id < b.id; });
    return l;
}

bool Better(const GameRecord& a, const GameRecord& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.id < b.id;
}

// Only the games worth checking keep their moves: the best of each type and the last ones.
void TrimMoves(std::vector<GameRecord>& games) {
    std::set<std::int64_t> keep;
    for (const BoardType type : BoardType::All())
        for (const GameRecord& g : GameRecords::Best(games, type.Index(), GameRecords::keptBest))
            keep.insert(g.id);
    const size_t last = std::min(games.size(), static_cast<size_t>(GameRecords::keptLast));
    for (size_t k = games.size() - last; k < games.size(); ++k)
        keep.insert(games[k].id);
    for (GameRecord& g : games) {
        if (keep.count(g.id) != 0) continue;
        g.hasMoves = false;
        g.first.clear();
        g.log.clear();
    }
}

void StoreAll(const std::vector<GameRecord>& games) {
    std::string text = "{\"v\":" + std::to_string(GameRecords::shapeVersion) + ",\"games\":[";
    for (size_t k = 0; k < games.size(); ++k) {
        if (k > 0) text += ',';
        text += games[k].ToJson();
    }
    text += "]}";
    SaveManager::SaveGames(GameRecords::key, text);
}

} // namespace

std::vector<GameRecord> GameRecords::All() {
    try {
        return LoadAll().games;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("games: reading the records failed: ") + e.what());
    }
    return {};
}

GameRecord GameRecords::Put(GameRecord game) {
    try {
        std::vector<GameRecord> games = LoadAll().games;
        const auto same = std::find_if(games.begin(), games.end(),
                                       [&](const GameRecord& g) { return game.uid != 0 && g.uid == game.uid; });
        if (same != games.end()) {
            game.id = same->id;
            *same = game;
        } else {
            game.id = NextId(games);
            games.push_back(game);
        }
        TrimMoves(games);
        StoreAll(games);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("games: recording a game failed: ") + e.what());
    }
    return game;
}

std::optional<GameRecord> GameRecords::Find(std::int64_t id) {
    for (GameRecord& g : All())
        if (g.id == id) return std::move(g);
    return std::nullopt;
}

std::vector<GameRecord> GameRecords::Best(const std::vector<GameRecord>& games, std::int32_t type, size_t count) {
    std::vector<GameRecord> best;
    for (const GameRecord& g : games)
        if (g.type == type) best.push_back(g);
    std::stable_sort(best.begin(), best.end(), Better);
    if (best.size() > count) best.resize(count);
    return best;
}

std::optional<GameRecord> GameRecords::Open(std::int32_t type) {
    try {
        const Json o = ReadShape(openKey, "open", Json::value_t::object);
        if (o.is_null()) return std::nullopt;
        const auto it = o["open"].find(std::to_string(type));
        if (it == o["open"].end()) return std::nullopt;
        std::string error;
        auto game = JsonText::HoldsCut(*it)
                        ? std::nullopt
                        : GameRecord::FromJson(it->dump(-1, ' ', false, Json::error_handler_t::replace), error);
        if (!game || game->type != type || !game->hasMoves) {
            KeepDamaged(openKey, eng::Prefs::GetString(openKey), "holds an unreadable game in play");
            return std::nullopt;
        }
        return game;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("games: reading the game in play failed: ") + e.what());
    }
    return std::nullopt;
}

void GameRecords::SetOpen(std::int32_t type, const std::optional<GameRecord>& game) {
    try {
        const bool stored = eng::Prefs::HasKey(openKey);
        const std::string text = stored ? eng::Prefs::GetString(openKey) : std::string();
        // Anything else may have written the record since (another store opened, damage set aside):
        // only the very text last seen is taken as read.
        if (!lastOpen.known || !stored || text != lastOpen.text) {
            const Json o = stored ? ShapeOf(openKey, text, "open", Json::value_t::object) : Json(nullptr);
            lastOpen.Read(o.is_null() ? Json{{"v", shapeVersion}, {"open", Json::object()}} : o);
        }
        lastOpen.known = false;
        lastOpen.Set(std::to_string(type), game ? std::optional<std::string>(game->ToJson()) : std::nullopt);
        std::string written = lastOpen.Write();
        SaveManager::SaveGames(openKey, written);
        lastOpen.text = std::move(written);
        lastOpen.known = true;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("games: saving the game in play failed: ") + e.what());
    }
}

std::string GameRecords::Csv(const std::vector<GameRecord>& games) {
    std::string csv = "game,board,score,largest_tile,moves,seconds_played,ended_at,take_back,ended,moves_kept\n";
    for (const GameRecord& g : games) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", g.seconds);
        // Dates are written by the game itself, but a hand-edited one must not break the columns.
        std::string date = g.date;
        std::replace_if(
            date.begin(), date.end(), [](char c) { return c == ',' || c == '\n' || c == '"'; }, ' ');
        csv += std::to_string(g.id) + ',' + BoardName(g.type) + ',' + std::to_string(g.score) + ',' +
               std::to_string(g.largestTile) + ',' + std::to_string(g.moves) + ',' + seconds + ',' + date + ',' +
               (g.takeBack ? "yes" : "no") + ',' + GameRecord::EndText(g.ended) + ',' + (g.hasMoves ? "yes" : "no") +
               '\n';
    }
    return csv;
}
