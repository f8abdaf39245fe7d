/*
 * Parses a saved board in one pass, cutting a field at each dash and checking it before it is
 * stored. The first bad field ends the read, so a caller gets a whole board or nothing.
 */
#include "static/BoardRecord.h"

#include "rules/TileRule.h"

#include <array>
#include <charconv>
#include <system_error>

namespace {

// Plain decimal digits (no sign, no spaces) that fit 32 bits.
std::optional<std::int32_t> Digits(std::string_view field) {
    // Ten digits at most keep v below 10^10, so the 64-bit sum cannot overflow; 2147483648 gets
    // through here and fails the INT32_MAX check.
    if (field.empty() || field.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace

std::optional<BoardRecord::Board> BoardRecord::Read(std::string_view text, int side) {
    if (side <= 0) return std::nullopt;
    const auto squares = static_cast<size_t>(side) * static_cast<size_t>(side);
    Board board;
    board.squares.reserve(squares);
    bool anyTile = false;
    size_t p = 0;
    for (size_t k = 0; k < squares; ++k) {
        const size_t end = text.find('-', p);
        // Every square needs a dash after it: for side 2, "2-0-0-4-8" gives four squares and score
        // 8.
        if (end == std::string_view::npos) return std::nullopt;
        const std::optional<std::int32_t> v = Digits(text.substr(p, end - p));
        if (!v || (*v != 0 && !TileRule::IsTile(*v))) return std::nullopt;
        anyTile = anyTile || *v != 0;
        board.squares.push_back(*v);
        p = end + 1;
    }
    // The score is the last field: a further "-" would make it a field too many.
    const std::optional<std::int32_t> score = Digits(text.substr(p));
    if (!score || !anyTile) return std::nullopt;
    board.score = *score;
    return board;
}
