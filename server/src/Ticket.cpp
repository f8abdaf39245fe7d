/*
 * Turns a ticket into the bytes that are signed, into JSON, and back from JSON under strict
 * checks. FromJson judges shape and ranges only; the signature is checked by TicketSigner::Verify,
 * which rebuilds Message() from the parsed fields, so each field must come through the JSON
 * unchanged.
 */
#include "Ticket.h"

#include <cctype>
#include <charconv>

namespace {

// Takes one spelling per id: the prefix, then exactly that many lower-case hex digits. The casts
// keep negative char values out of the ctype calls, where they are undefined.
bool IsHexId(const std::string& s, char prefix, size_t digits) {
    if (s.size() != digits + 1 || s[0] != prefix) return false;
    for (size_t k = 1; k < s.size(); ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k])) || std::isupper(static_cast<unsigned char>(s[k])))
            return false;
    return true;
}

} // namespace

std::string Ticket::Message() const {
    return "tesk-ticket/1\n" + id + "\n" + player + "\n" + std::to_string(type) + "\n" + std::to_string(seed) + "\n" +
           std::to_string(issued) + "\n" + std::to_string(expires);
}

nlohmann::json Ticket::ToJson() const {
    return {{"id", id},         {"player", player},   {"type", type}, {"seed", std::to_string(seed)},
            {"issued", issued}, {"expires", expires}, {"sig", sig}};
}

std::optional<Ticket> Ticket::FromJson(const nlohmann::json& j, std::string& error) {
    error = "the ticket is not a ticket";
    // With seven members allowed and seven names required below, an extra member can't slip in.
    if (!j.is_object() || j.size() != 7) return std::nullopt;
    for (const char* field : {"id", "player", "seed", "sig"})
        if (!j.contains(field) || !j[field].is_string()) {
            error = std::string("the ticket's \"") + field + "\" is missing or not text";
            return std::nullopt;
        }
    for (const char* field : {"type", "issued", "expires"})
        if (!j.contains(field) || !j[field].is_number_integer()) {
            error = std::string("the ticket's \"") + field + "\" is missing or not a whole number";
            return std::nullopt;
        }
    Ticket t;
    t.id = j["id"].get<std::string>();
    t.player = j["player"].get<std::string>();
    t.sig = j["sig"].get<std::string>();
    if (!IsHexId(t.id, 't', 32) || !IsHexId(t.player, 'p', 24)) {
        error = "the ticket's ids are malformed";
        return std::nullopt;
    }
    const auto seed = j["seed"].get<std::string>();
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), t.seed);
    // A partly read text such as "12x" leaves end short of the text's end. "007" is refused but
    // "0" passes, so std::to_string gives back the same text; 20 digits is the length of the
    // largest 64-bit value.
    if (seed.empty() || seed.size() > 20 || ec != std::errc() || end != seed.data() + seed.size() ||
        (seed.size() > 1 && seed[0] == '0')) {
        error = "the ticket's seed is not a 64-bit number";
        return std::nullopt;
    }
    const auto type = j["type"].get<std::int64_t>();
    t.issued = j["issued"].get<std::int64_t>();
    t.expires = j["expires"].get<std::int64_t>();
    // The type is checked while still 64 bits wide: narrowed first, 4294967296 would pass as 0.
    if (type < 0 || type > 3 || t.issued < 0 || t.expires < t.issued) {
        error = "the ticket's board type or times are out of range";
        return std::nullopt;
    }
    t.type = static_cast<std::int32_t>(type);
    error.clear();
    return t;
}
