#include "static/SaveManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "rules/BoardType.h"
#include "static/BoardRecord.h"
#include "static/JsonText.h"
#include "static/StaticData.h"

namespace {

using Json = nlohmann::ordered_json;

const int kGridTypes = static_cast<int>(BoardType::All().size());
constexpr int kThemes = 5;

const std::string kSaveKey = "json_save";
const std::string kSaveDamagedKey = "json_save_damaged";
const std::string kHistoryKey = "json_history";
const std::string kHistoryDamagedKey = "json_history_damaged";

// A member counts only when it is there with a value other than null.
const Json* Member(const Json& record, const char* name) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(name);
    if (it == record.end() || it->is_null()) return nullptr;
    return &*it;
}

// Older versions wrote some numbers as JSON strings ("128"); they are read with a try-parse, like
// the rest of the store. Text that is not a whole integer reads as absent.
std::optional<std::int32_t> ParseIntText(const std::string& text) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    std::int64_t v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range && end == last) return text.front() == '-' ? lo : hi;
    if (ec != std::errc{} || end != last) return std::nullopt;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

// A JSON number (or numeric text) as a 32-bit integer, saturated to its range; any other JSON type
// reads as absent.
std::optional<std::int32_t> ReadInt(const Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return text.empty() ? std::nullopt : ParseIntText(text);
    }
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(hi) ? hi : static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value.get<std::int64_t>(), lo, hi));
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return static_cast<std::int32_t>(std::clamp<double>(d, lo, hi));
    }
    return std::nullopt;
}

std::optional<std::int32_t> ReadIntMember(const Json& record, const char* name) {
    const Json* m = Member(record, name);
    return m ? ReadInt(*m) : std::nullopt;
}

std::int32_t SaturatingIncrement(std::int32_t v) {
    return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1;
}

// Board types outside 0..3 would index past every per-type array.
int ValidGridType(std::int32_t g) {
    return BoardType::FromIndexOr4x4(g).Index();
}

Json ParseDefault(std::string_view text) {
    return JsonText::Parse(text);
}

void Store(const std::string& key, const Json& record) {
    eng::Prefs::SetString(key, record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool IsUsableSession(const Json& record) {
    return record.is_object();
}

// Every record is an object; what is inside is checked member by member (see Salvage).
bool IsUsableHistory(const Json& record) {
    return record.is_object();
}

// An unreadable record is set aside, as it is stored, rather than overwritten, so the player's
// progress can still be recovered by hand. A later damaged record goes beside the first.
void KeepDamagedRecord(const std::string& key, const std::string& damagedKey, const char* outcome) {
    const std::string kept = eng::Prefs::KeepCopy(key, damagedKey);
    const std::string line = "save: " + key + " " + outcome;
    if (kept.empty())
        eng::Log::Error(line + "; the stored text could not be kept");
    else
        eng::Log::Warn(line + "; the stored text is kept under " + kept);
}

// The stored record under key, or the default text's record when the key is missing or its text
// is not a usable record.
Json ReadRecord(const std::string& key, std::string_view defaultText, const std::string& damagedKey,
                bool (*usable)(const Json&)) {
    if (!eng::Prefs::HasKey(key)) return ParseDefault(defaultText);
    const std::string text = eng::Prefs::GetString(key);
    bool cut = false;
    Json record = JsonText::Parse(text, &cut);
    // Parts nested too deep are cut off and read as damaged members; the text goes aside whole.
    if (cut && !record.is_discarded() && usable(record))
        KeepDamagedRecord(key, damagedKey, "nests too deep, the parts past the limit are left out");
    if (record.is_discarded() || !usable(record)) {
        KeepDamagedRecord(key, damagedKey, "is unreadable, the defaults are used");
        return ParseDefault(defaultText);
    }
    return record;
}

std::string DamagedBoardKey(int type) {
    return kHistoryKey + "_l" + std::to_string(type) + "_damaged";
}

// Drops from a history record what cannot be used, and says whether anything went: "b" or "l"
// that is not an object, a best score that is not an integer, a board that is not a text. A board
// text that is not a valid record of its type is kept under its own key and emptied, so that type
// starts a new game and nothing overwrites the text before it is kept.
bool Salvage(Json& record) {
    bool dropped = false;
    for (const char* name : {"b", "l"}) {
        const auto it = record.find(name);
        if (it == record.end() || it->is_null() || it->is_object()) continue;
        *it = Json::object();
        dropped = true;
    }
    const auto sweep = [&dropped](Json* members, auto&& keep) {
        if (!members) return;
        std::vector<std::string> bad;
        for (auto it = members->begin(); it != members->end(); ++it)
            if (!it->is_null() && !keep(*it)) bad.push_back(it.key());
        for (const std::string& name : bad)
            members->erase(name);
        dropped = dropped || !bad.empty();
    };
    const auto memberOf = [&record](const char* name) { return Member(record, name) ? &record[name] : nullptr; };
    sweep(memberOf("b"), [](const Json& v) { return ReadInt(v).has_value(); });
    sweep(memberOf("l"), [](const Json& v) { return v.is_string(); });
    if (Json* boards = memberOf("l")) {
        for (int type = 0; type < kGridTypes; ++type) {
            const std::string k = std::to_string(type);
            const Json* board = Member(*boards, k.c_str());
            if (!board) continue;
            const auto& text = board->get_ref<const std::string&>();
            if (text.empty() || BoardRecord::Read(text, BoardType::FromIndexOr4x4(type).Side())) continue;
            SaveManager::KeepDamagedBoard(type, text);
            (*boards)[k] = "";
        }
    }
    return dropped;
}

// A record from the version with only the 4x4 board: "b" its best score, "l" its board text.
Json ConvertOlderHistory(const Json& old, bool& dropped) {
    Json record = ParseDefault(SaveManager::init_json_history);
    record["g"] = 0;
    // The board text goes over unchanged. A record that already holds per-type objects (the current
    // shape with "v" lost) keeps them whole rather than dropping every board but none.
    if (const Json* l = Member(old, "l")) {
        if (l->is_object())
            record["l"] = *l;
        else
            record["l"]["0"] = *l;
    }
    if (const Json* b = Member(old, "b")) {
        if (b->is_object())
            record["b"] = *b;
        else if (const auto best = ReadInt(*b))
            record["b"]["0"] = *best;
        else
            dropped = true;
    }
    return record;
}

// The history record in its current shape (an older one comes back converted), holding only
// what can be used; when something had to go, the whole stored text is kept first.
Json ReadHistory() {
    Json record = ReadRecord(kHistoryKey, SaveManager::init_json_history, kHistoryDamagedKey, IsUsableHistory);
    bool dropped = false;
    if (!Member(record, "v")) record = ConvertOlderHistory(record, dropped);
    if (Salvage(record) || dropped)
        KeepDamagedRecord(kHistoryKey, kHistoryDamagedKey, "has members that cannot be used, the rest is read");
    return record;
}

bool LoadRecords() {
    // Session record.
    const bool firstStart = !eng::Prefs::HasKey(kSaveKey);
    const Json session = ReadRecord(kSaveKey, SaveManager::init_json_save, kSaveDamagedKey, IsUsableSession);
    if (firstStart) eng::Prefs::SetString("first_version", eng::Platform::VersionText());
    StaticData::state.sessions = SaturatingIncrement(ReadIntMember(session, "s").value_or(0));
    Store(kSaveKey, session);

    // History record (an older shape is converted here, once, and stored converted).
    const Json history = ReadHistory();
    Store(kHistoryKey, history);

    StaticData::state.boardType = ValidGridType(ReadIntMember(history, "g").value_or(0));
    const Json* boards = Member(history, "l");
    const Json* bests = Member(history, "b");
    for (int i = 0; i < kGridTypes; ++i) {
        const std::string k = std::to_string(i);
        StaticData::state.savedBoards[static_cast<size_t>(i)].clear();
        StaticData::state.bestScore[static_cast<size_t>(i)] = 0;
        if (boards) {
            if (const Json* board = Member(*boards, k.c_str()); board && board->is_string())
                StaticData::state.savedBoards[static_cast<size_t>(i)] = board->get<std::string>();
        }
        if (bests) {
            if (const auto best = ReadIntMember(*bests, k.c_str()))
                StaticData::state.bestScore[static_cast<size_t>(i)] = *best;
        }
    }

    // Switches: the mere existence of the key counts.
    StaticData::state.soundOn = !eng::Prefs::HasKey("nosound");
    StaticData::state.musicOn = !eng::Prefs::HasKey("nomusic");
    StaticData::state.highContrast = eng::Prefs::GetInt("highcontrast", 0) == 1;
    if (eng::Prefs::HasKey("rated")) {
        StaticData::state.rated = true;
    } else if (eng::Prefs::HasKey("losses")) {
        StaticData::state.losses = std::max(0, eng::Prefs::GetInt("losses"));
    }
    if (eng::Prefs::HasKey("theme")) {
        const int theme = eng::Prefs::GetInt("theme");
        StaticData::state.theme = theme >= 0 && theme < kThemes ? theme : 0;
    }

    StaticData::state.recordsLoaded = true;
    return firstStart;
}

void SaveGameRecords(bool best, bool lost) {
    const int t = ValidGridType(StaticData::state.boardType);
    const std::string k = std::to_string(t);

    Json history = ReadHistory();
    history["g"] = t;
    history["l"][k] = StaticData::state.savedBoards[static_cast<size_t>(t)];
    if (best) history["b"][k] = StaticData::state.bestScore[static_cast<size_t>(t)];
    Store(kHistoryKey, history);

    if (lost && !StaticData::state.rated) {
        StaticData::state.losses = SaturatingIncrement(std::max(0, StaticData::state.losses));
        eng::Prefs::SetInt("losses", StaticData::state.losses);
    }
}

void SaveCloudRecords() {
    eng::Log::Info("save local data from cloud");
    Json history = ReadHistory();
    const int grids = kGridTypes;
    for (int i = 0; i < grids; ++i)
        history["b"][std::to_string(i)] = StaticData::state.bestScore[static_cast<size_t>(i)];
    Store(kHistoryKey, history);
}

} // namespace

// The records are checked before every access, so nothing should throw; the handlers are the last
// guard that keeps a bad store from taking the game down with it.
bool SaveManager::Load() {
    try {
        return LoadRecords();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("save: loading the records failed: ") + e.what());
    }
    StaticData::state.recordsLoaded = true;
    return false;
}

void SaveManager::SaveGame(bool best, bool lost) {
    try {
        SaveGameRecords(best, lost);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("save: saving the game failed: ") + e.what());
    }
}

void SaveManager::KeepDamagedBoard(int type, const std::string& text) {
    const std::string key = DamagedBoardKey(type);
    const std::string kept = eng::Prefs::KeepText(key, text);
    eng::Log::Warn("save: the saved board of type " + std::to_string(type) + " is not a valid record; " +
                   (kept.empty() ? "it could not be kept" : "kept under " + kept) + ", and that board starts anew");
}

void SaveManager::SaveBestScoresFromCloud() {
    try {
        SaveCloudRecords();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("save: saving the cloud best scores failed: ") + e.what());
    }
}

void SaveManager::SaveSound() {
    if (StaticData::state.soundOn)
        eng::Prefs::DeleteKey("nosound");
    else
        eng::Prefs::SetInt("nosound", 0);
}

void SaveManager::SaveMusic() {
    if (StaticData::state.musicOn)
        eng::Prefs::DeleteKey("nomusic");
    else
        eng::Prefs::SetInt("nomusic", 0);
}

void SaveManager::SaveHighContrast() {
    if (StaticData::state.highContrast)
        eng::Prefs::SetInt("highcontrast", 1);
    else
        eng::Prefs::DeleteKey("highcontrast");
}

void SaveManager::SaveTheme() {
    eng::Prefs::SetInt("theme", StaticData::state.theme);
}

void SaveManager::SaveLanguage(const std::string& code) {
    if (code.empty())
        eng::Prefs::DeleteKey("language");
    else
        eng::Prefs::SetString("language", code);
}

std::string SaveManager::StoredLanguage() {
    return eng::Prefs::GetString("language");
}

void SaveManager::SaveRated() {
    eng::Prefs::SetInt("rated", 0);
}

bool SaveManager::SaveInstallDate(const std::string& day) {
    if (eng::Prefs::HasKey(installDateKey)) return false;
    eng::Prefs::SetString(installDateKey, day);
    return true;
}

bool SaveManager::ConsentGiven() {
    return eng::Prefs::HasKey(consentKey);
}

void SaveManager::SaveConsent() {
    eng::Prefs::SetInt(consentKey, 1);
}

std::string SaveManager::OnlineServer() {
    return eng::Prefs::GetString("online_server");
}

void SaveManager::SaveOnlineServer(const std::string& url) {
    if (url.empty())
        eng::Prefs::DeleteKey("online_server");
    else
        eng::Prefs::SetString("online_server", url);
}

std::string SaveManager::LoadOnline() {
    return eng::Prefs::GetString("json_online");
}

void SaveManager::SaveOnline(const std::string& text) {
    eng::Prefs::SetString("json_online", text);
}

void SaveManager::SaveGames(const std::string& key, const std::string& text) {
    eng::Prefs::SetString(key, text);
}

std::string SaveManager::KeepDamagedGames(const std::string& key, const std::string& text) {
    return eng::Prefs::KeepText(key + "_damaged", text);
}
