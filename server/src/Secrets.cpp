/*
 * Draws ids, seeds and tokens from libsodium's random generator, hashes text, and converts bytes
 * to hex or base-64 and back. Raw bytes travel in std::string with their length, so zero bytes
 * survive. Init has to succeed before the rest is used. Both decoders take the whole text or
 * return nothing.
 */
#include "Secrets.h"

#include <vector>

#include <sodium.h>

namespace {

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

bool Secrets::Init() {
    // sodium_init returns 1 when it has already run, so calling this again still succeeds.
    return sodium_init() >= 0;
}

std::string Secrets::NewId(std::string_view prefix, std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return std::string(prefix) + ToHex(raw);
}

std::uint64_t Secrets::RandomSeed() {
    std::uint64_t seed = 0;
    randombytes_buf(&seed, sizeof seed);
    return seed;
}

std::string Secrets::NewToken() {
    std::string raw(32, '\0');
    randombytes_buf(raw.data(), raw.size());
    return ToBase64(raw);
}

// Hashes without a key, so equal texts give equal digests; 32 bytes become 64 hex digits.
std::string Secrets::Digest(std::string_view text) {
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(), Bytes(text), text.size(), nullptr, 0);
    return ToHex(out);
}

// A token is 256 random bits, so a fast hash is as safe as a slow one here: there is nothing to guess.
std::string Secrets::HashToken(std::string_view token) {
    return Digest(token);
}

std::string Secrets::ToBase64(std::string_view bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The length macro counts the terminating zero: 32 bytes need 44 characters, of which 43 are
    // kept.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), Bytes(bytes), bytes.size(), variant);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::optional<std::string> Secrets::FromBase64(std::string_view text) {
    // Four characters carry three bytes, so the text's own length is always room enough.
    std::string out(text.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder can report success after stopping at a foreign character;
    // comparing that pointer with the text's end refuses such input.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string Secrets::ToHex(std::string_view bytes) {
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), Bytes(bytes), bytes.size());
    out.pop_back();
    return out;
}

std::optional<std::string> Secrets::FromHex(std::string_view text) {
    // Two digits make a byte; the extra one keeps the buffer from being empty. An odd number of
    // digits is refused.
    std::string out(text.size() / 2 + 1, '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                       &length, &end) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}
