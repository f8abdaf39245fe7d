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

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "static/StaticData.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kGridTypes = 4;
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
    return g >= 0 && g < kGridTypes ? g : 0;
}

Json ParseDefault(std::string_view text) {
    return Json::parse(text, nullptr, false);
}

void Store(const std::string& key, const Json& record) {
    eng::Prefs::SetString(key, record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool IsUsableSession(const Json& record) {
    return record.is_object();
}

// The current shape needs "b" and "l" to be objects; everything else of the wrong type just reads
// as absent. The older shape (no "v") is converted member by member, so any object will do.
bool IsUsableHistory(const Json& record) {
    if (!record.is_object()) return false;
    if (!Member(record, "v")) return true;
    for (const char* name : {"b", "l"}) {
        const Json* m = Member(record, name);
        if (m && !m->is_object()) return false;
    }
    return true;
}

// An unreadable record is set aside rather than overwritten, so the player's progress can still
// be recovered by hand. The first damaged copy is the one kept: a later one would otherwise
// replace it before anyone had a chance to look.
void KeepDamaged(const std::string& damagedKey, const std::string& text) {
    if (text.empty()) return;
    if (eng::Prefs::HasKey(damagedKey)) {
        eng::Log::Warn("save: unreadable record ignored; an earlier copy is kept under " + damagedKey);
        return;
    }
    eng::Prefs::SetString(damagedKey, text);
    eng::Log::Warn("save: unreadable record kept under " + damagedKey + "; defaults used");
}

// The stored record under key, or the default text's record when the key is missing or its text
// is not a usable record.
Json ReadRecord(const std::string& key, std::string_view defaultText, const std::string& damagedKey,
                bool (*usable)(const Json&)) {
    if (!eng::Prefs::HasKey(key)) return ParseDefault(defaultText);
    const std::string text = eng::Prefs::GetString(key);
    Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded() || !usable(record)) {
        KeepDamaged(damagedKey, text);
        return ParseDefault(defaultText);
    }
    return record;
}

// A record from the version with only the 4x4 board: "b" its best score, "l" its board text.
Json ConvertOlderHistory(const Json& old) {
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
    }
    return record;
}

// The history record in its current shape (an older one comes back converted).
Json ReadHistory() {
    Json record = ReadRecord(kHistoryKey, SaveManager::init_json_history, kHistoryDamagedKey, IsUsableHistory);
    if (!Member(record, "v")) record = ConvertOlderHistory(record);
    return record;
}

bool LoadRecords() {
    // Session record.
    const bool firstStart = !eng::Prefs::HasKey(kSaveKey);
    const Json session = ReadRecord(kSaveKey, SaveManager::init_json_save, kSaveDamagedKey, IsUsableSession);
    if (firstStart) eng::Prefs::SetString("first_version", eng::Platform::VersionText());
    StaticData::_session = SaturatingIncrement(ReadIntMember(session, "s").value_or(0));
    Store(kSaveKey, session);

    // History record (an older shape is converted here, once, and stored converted).
    const Json history = ReadHistory();
    Store(kHistoryKey, history);

    StaticData::_gridType = ValidGridType(ReadIntMember(history, "g").value_or(0));
    const Json* boards = Member(history, "l");
    const Json* bests = Member(history, "b");
    for (int i = 0; i < kGridTypes; ++i) {
        const std::string k = std::to_string(i);
        StaticData::savedgrid[static_cast<size_t>(i)].clear();
        StaticData::_bestScore[static_cast<size_t>(i)] = 0;
        if (boards) {
            if (const Json* board = Member(*boards, k.c_str()); board && board->is_string())
                StaticData::savedgrid[static_cast<size_t>(i)] = board->get<std::string>();
        }
        if (bests) {
            if (const auto best = ReadIntMember(*bests, k.c_str()))
                StaticData::_bestScore[static_cast<size_t>(i)] = *best;
        }
    }

    // Switches: the mere existence of the key counts.
    StaticData::_hasSound = !eng::Prefs::HasKey("nosound");
    StaticData::_hasMusic = !eng::Prefs::HasKey("nomusic");
    if (eng::Prefs::HasKey("rated")) {
        StaticData::_rated = true;
    } else if (eng::Prefs::HasKey("losses")) {
        StaticData::_number_of_losses = std::max(0, eng::Prefs::GetInt("losses"));
    }
    if (eng::Prefs::HasKey("theme")) {
        const int theme = eng::Prefs::GetInt("theme");
        StaticData::themeChosen = theme >= 0 && theme < kThemes ? theme : 0;
    }

    StaticData::_localdataLoaded = true;
    return firstStart;
}

void SaveGameRecords(bool best, bool lost) {
    const int t = ValidGridType(StaticData::_gridType);
    const std::string k = std::to_string(t);

    Json history = ReadHistory();
    history["g"] = t;
    history["l"][k] = StaticData::savedgrid[static_cast<size_t>(t)];
    if (best) history["b"][k] = StaticData::_bestScore[static_cast<size_t>(t)];
    Store(kHistoryKey, history);

    if (lost && !StaticData::_rated) {
        StaticData::_number_of_losses = SaturatingIncrement(std::max(0, StaticData::_number_of_losses));
        eng::Prefs::SetInt("losses", StaticData::_number_of_losses);
    }
}

void SaveCloudRecords() {
    eng::Log::Info("save local data from cloud");
    Json history = ReadHistory();
    const int grids = std::clamp(StaticData::_number_of_grids, 0, kGridTypes);
    for (int i = 0; i < grids; ++i)
        history["b"][std::to_string(i)] = StaticData::_bestScore[static_cast<size_t>(i)];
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
    StaticData::_localdataLoaded = true;
    return false;
}

void SaveManager::SaveGame(bool best, bool lost) {
    try {
        SaveGameRecords(best, lost);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("save: saving the game failed: ") + e.what());
    }
}

void SaveManager::SaveBestScoresFromCloud() {
    try {
        SaveCloudRecords();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("save: saving the cloud best scores failed: ") + e.what());
    }
}
