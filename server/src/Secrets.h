#pragma once
// Random ids and tokens, and the one-way hash under which a player's token is kept: the database never holds
// a token a thief could use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Secrets {
public:
    Secrets() = delete;

    // Starts libsodium; false when the system gives it no randomness.
    [[nodiscard]] static bool Init();
    // A fresh id: the prefix and 2 * bytes hex digits.
    [[nodiscard]] static std::string NewId(std::string_view prefix, std::size_t bytes);
    // 64 random bits: a ticket's seed.
    [[nodiscard]] static std::uint64_t RandomSeed();
    // A fresh secret token (32 random bytes, URL-safe base-64).
    [[nodiscard]] static std::string NewToken();
    // The hex BLAKE2b-256 of a token, as the database keeps it.
    [[nodiscard]] static std::string HashToken(std::string_view token);
    // The hex BLAKE2b-256 of any text (a record's digest).
    [[nodiscard]] static std::string Digest(std::string_view text);
    // URL-safe base-64 without padding, and back (nullopt for text that is not that).
    [[nodiscard]] static std::string ToBase64(std::string_view bytes);
    [[nodiscard]] static std::optional<std::string> FromBase64(std::string_view text);
    [[nodiscard]] static std::string ToHex(std::string_view bytes);
    [[nodiscard]] static std::optional<std::string> FromHex(std::string_view text);
};
