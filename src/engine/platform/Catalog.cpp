#include "engine/platform/Catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/Assets.h"

namespace eng {

namespace {

// gettext joins a context and its msgid with this byte.
constexpr char kContextGlue = '\x04';

struct Parsed {
    std::unordered_map<std::string_view, std::string_view> byKey;    // msgid (with context) -> text
    std::unordered_map<std::string_view, std::string_view> byText;   // text -> first msgid giving it
    std::unordered_map<std::string_view, std::string_view> bySource; // English text -> msgid with context
};

std::uint32_t Word(std::span<const unsigned char> b, std::size_t at, bool swap) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return swap ? __builtin_bswap32(v) : v;
}

std::string_view SourceOf(std::string_view key) {
    const std::size_t glue = key.find(kContextGlue);
    return glue == std::string_view::npos ? key : key.substr(glue + 1);
}

// A compiled catalog's (.mo) tables. The bytes are ours, built from po/, but a damaged blob must not
// crash the game: an entry out of bounds is not read.
struct Tables {
    std::span<const unsigned char> b;
    bool swap = false;
    std::uint32_t count = 0, originals = 0, translations = 0;

    // False, with the reason told when warn is set, for bytes that are not a catalog.
    bool Open(std::string_view code, std::span<const unsigned char> bytes, bool warn) {
        b = bytes;
        if (b.size() < 28) {
            if (warn) Log::Warn("catalog " + std::string(code) + ": too short to be a message catalog");
            return false;
        }
        std::uint32_t magic = 0;
        std::memcpy(&magic, b.data(), 4);
        swap = magic == 0xde120495u;
        if (!swap && magic != 0x950412deu) {
            if (warn) Log::Warn("catalog " + std::string(code) + ": not a message catalog");
            return false;
        }
        count = Word(b, 8, swap);
        originals = Word(b, 12, swap);
        translations = Word(b, 16, swap);
        return true;
    }
    // Entry i's msgid (with its context) and text; false when either lies out of bounds.
    bool Entry(std::uint32_t i, std::string_view& key, std::string_view& value) const {
        return Text(originals, i, key) && Text(translations, i, value);
    }

private:
    bool Text(std::uint32_t table, std::uint32_t i, std::string_view& out) const {
        const std::size_t entry = std::size_t{table} + std::size_t{i} * 8;
        if (entry + 8 > b.size()) return false;
        const std::size_t length = Word(b, entry, swap), offset = Word(b, entry + 4, swap);
        if (offset > b.size() || length >= b.size() - offset) return false;
        out = std::string_view(reinterpret_cast<const char*>(b.data()) + offset, length);
        return true;
    }
};

// Reads a compiled catalog whole: anything out of bounds ends the reading with what was read so far.
Parsed Read(std::string_view code, std::span<const unsigned char> b) {
    Parsed p;
    Tables t;
    if (!t.Open(code, b, true)) return p;
    for (std::uint32_t i = 0; i < t.count; ++i) {
        std::string_view key, value;
        if (!t.Entry(i, key, value)) {
            Log::Warn("catalog " + std::string(code) + ": damaged at entry " + std::to_string(i));
            break;
        }
        // The header (empty msgid) and untranslated entries say nothing to the player.
        if (key.empty() || value.empty()) continue;
        p.byKey.emplace(key, value);
        p.byText.emplace(value, key);
        p.byText.emplace(SourceOf(key), key);
        p.bySource.emplace(SourceOf(key), key);
    }
    return p;
}

// One text of a catalog not read yet, looked up in its bytes (as Read would find it) without reading
// the rest: the settings name every language in itself, and a start reads the player's catalog alone.
std::optional<std::string_view> Peek(std::span<const unsigned char> b, std::string_view wanted) {
    Tables t;
    if (wanted.empty() || !t.Open({}, b, false)) return std::nullopt;
    for (std::uint32_t i = 0; i < t.count; ++i) {
        std::string_view key, value;
        if (!t.Entry(i, key, value)) break;
        if (key == wanted) return value.empty() ? std::nullopt : std::optional<std::string_view>(value);
    }
    return std::nullopt;
}

// Each catalog is read the first time its language is asked for: a start reads the player's alone.
struct State {
    struct Entry {
        const detail::EmbeddedBlob* blob;
        std::optional<Parsed> parsed;
    };
    std::map<std::string, Entry, std::less<>> catalogs;
    std::string language = "en";
    const Parsed* current = nullptr;

    State() {
        for (const detail::EmbeddedBlob* c = detail::kEmbeddedCatalogs; c->name; ++c)
            catalogs.emplace(c->name, Entry{c, std::nullopt});
    }
    [[nodiscard]] const Parsed* Find(std::string_view code) {
        const auto it = catalogs.find(code);
        if (it == catalogs.end()) return nullptr;
        Entry& e = it->second;
        if (!e.parsed)
            e.parsed = Read(e.blob->name, {e.blob->begin, static_cast<std::size_t>(e.blob->end - e.blob->begin)});
        return &*e.parsed;
    }
};

State& Catalogs() {
    static State state;
    return state;
}

// The translation of key, else `otherwise` (a view the caller keeps alive: never one into a
// temporary key).
std::string_view Lookup(const Parsed* p, std::string_view key, std::string_view otherwise) {
    if (p)
        if (const auto it = p->byKey.find(key); it != p->byKey.end()) return it->second;
    return otherwise;
}

std::string_view Lookup(const Parsed* p, std::string_view key) {
    return Lookup(p, key, SourceOf(key));
}

std::string Key(std::string_view context, std::string_view msgid) {
    std::string key(context);
    key += kContextGlue;
    key += msgid;
    return key;
}

} // namespace

bool Catalog::Use(std::string_view language) {
    State& s = Catalogs();
    s.current = s.Find(language);
    s.language = s.current ? std::string(language) : "en";
    return s.current || language == "en" || language.empty();
}

const std::string& Catalog::Language() {
    return Catalogs().language;
}

std::vector<std::string> Catalog::Languages() {
    std::vector<std::string> codes{"en"};
    for (const auto& [code, entry] : Catalogs().catalogs)
        if (code != "en") codes.push_back(code);
    return codes;
}

std::string Catalog::ForSystemLanguage(std::string_view systemLanguage) {
    std::string code(systemLanguage);
    // One language, several names: the catalog is written so that all of them read it.
    if (code == "hr" || code == "sr" || code == "bs") code = "sh";
    return code.empty() ? "en" : code;
}

std::string_view Catalog::Translate(std::string_view msgid) {
    return Lookup(Catalogs().current, msgid);
}

std::string_view Catalog::Translate(std::string_view context, std::string_view msgid) {
    const State& s = Catalogs();
    if (!s.current) return msgid;
    return Lookup(s.current, Key(context, msgid), msgid);
}

std::string_view Catalog::TranslateIn(std::string_view language, std::string_view context, std::string_view msgid) {
    State& s = Catalogs();
    const auto it = s.catalogs.find(language);
    if (it == s.catalogs.end()) return msgid;
    const auto& [blob, parsed] = it->second;
    if (!parsed) {
        const std::string key = context.empty() ? std::string(msgid) : Key(context, msgid);
        return Peek({blob->begin, static_cast<std::size_t>(blob->end - blob->begin)}, key).value_or(msgid);
    }
    return context.empty() ? Lookup(&*parsed, msgid) : Lookup(&*parsed, Key(context, msgid), msgid);
}

std::string Catalog::Retranslate(std::string_view shown, std::string_view from) {
    State& s = Catalogs();
    std::string_view key;
    if (const Parsed* p = s.Find(from)) {
        const auto it = p->byText.find(shown);
        if (it == p->byText.end()) return std::string(shown);
        key = it->second;
    } else if (s.current) {
        // Shown in English: the source text is the msgid, with its context if it has one.
        const auto it = s.current->bySource.find(shown);
        if (it == s.current->bySource.end()) return std::string(shown);
        key = it->second;
    } else {
        return std::string(shown);
    }
    return std::string(Lookup(s.current, key));
}

std::vector<std::pair<std::string_view, std::string_view>> Catalog::Entries(std::string_view language) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    if (const Parsed* p = Catalogs().Find(language)) out.assign(p->byKey.begin(), p->byKey.end());
    return out;
}

std::string Fill(std::string pattern, std::string_view name, std::string_view value) {
    const std::string blank = "{" + std::string(name) + "}";
    for (std::size_t at = pattern.find(blank); at != std::string::npos; at = pattern.find(blank, at + value.size()))
        pattern.replace(at, blank.size(), value);
    return pattern;
}

std::string Number(long long value) {
    const bool negative = value < 0;
    // Through unsigned, so the smallest long long has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out = negative ? "-" : "";
    if (digits.size() < 5) return out + digits;
    // TRANSLATORS: the separator between groups of three digits in large numbers (12,345,678).
    const std::string separator = TrC("digit group separator", ",");
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace eng
