#pragma once
// A signed promise of one ranked game: which player may play it, on which board, from which seed, and until
// when it may be sent. The server signs it with Ed25519; anyone holding the server's public key can check it.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct Ticket {
    std::string id; // "t" and 32 hex digits; the game played on it is stored under the same id
    std::string player;
    std::int32_t type = 0;
    std::uint64_t seed = 0;
    std::int64_t issued = 0;  // seconds since 1970, UTC
    std::int64_t expires = 0; // seconds since 1970, UTC
    std::string sig;          // URL-safe base-64 of the 64-byte signature of Message()

    // The exact bytes signed: "tesk-ticket/1", then id, player, type, seed, issued, expires, one a line.
    [[nodiscard]] std::string Message() const;
    // {"id", "player", "type", "seed" (decimal text: 64 bits do not fit a JSON number everywhere), "issued",
    // "expires", "sig"}.
    [[nodiscard]] nlohmann::json ToJson() const;
    // Reads exactly that shape; nullopt with the reason for anything else.
    [[nodiscard]] static std::optional<Ticket> FromJson(const nlohmann::json& j, std::string& error);
};
