#pragma once
// The four boards the game is played on (4x4, 5x5, 6x6, 8x8) and everything that differs
// between them outside the screen: the side, the name shown and stored, the suffix of the store
// keys that hold each board's saves, and the score thresholds of the new-tile odds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class BoardType {
public:
    // The type of that index (0 4x4, 1 5x5, 2 6x6, 3 8x8); nullopt for any other number.
    [[nodiscard]] static std::optional<BoardType> FromIndex(int index);
    // The type of that index, or 4x4 for a number that is no type.
    [[nodiscard]] static BoardType FromIndexOr4x4(int index);
    // Every type, in index order.
    [[nodiscard]] static const std::array<BoardType, 4>& All();

    // 0..3, the number the store and records keep.
    [[nodiscard]] int Index() const { return index_; }
    // Squares along one side (4, 5, 6 or 8).
    [[nodiscard]] std::int32_t Side() const;
    // Squares on the board.
    [[nodiscard]] std::int32_t Squares() const { return Side() * Side(); }
    // "4x4" .. "8x8".
    [[nodiscard]] std::string_view Name() const;
    // What the store appends to a key for this board's entry ("0" .. "3").
    [[nodiscard]] std::string KeySuffix() const;
    // The score thresholds, in thousands of points, past which a 4 comes less often.
    [[nodiscard]] const std::array<std::int32_t, 4>& RandLevel() const;

    bool operator==(const BoardType&) const = default;

private:
    explicit constexpr BoardType(int index) : index_(index) {}
    int index_ = 0;
};
