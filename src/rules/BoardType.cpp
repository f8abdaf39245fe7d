/*
 * Answers each question about a board type by looking up one constant table with the index the
 * object holds. The constructor does not check its number, so FromIndex is the gate for numbers
 * from outside, and the accessors index the table unchecked on the strength of that.
 */
#include "rules/BoardType.h"

namespace {

struct TypeRow {
    std::int32_t side;
    std::string_view name;
    std::array<std::int32_t, 4> randLevel;
};

// The one table of the board types.
constexpr std::array<TypeRow, 4> kTypes{{
    {4, "4x4", {5, 10, 20, 30}},
    {5, "5x5", {15, 30, 60, 90}},
    {6, "6x6", {25, 50, 100, 150}},
    {8, "8x8", {50, 100, 200, 300}},
}};

} // namespace

std::optional<BoardType> BoardType::FromIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kTypes.size())) return std::nullopt;
    return BoardType(index);
}

BoardType BoardType::FromIndexOr4x4(int index) {
    return FromIndex(index).value_or(BoardType(0));
}

// Built on the first call and shared by reference after it; a new table row needs an entry here
// too.
const std::array<BoardType, 4>& BoardType::All() {
    static const std::array<BoardType, 4> all{BoardType(0), BoardType(1), BoardType(2), BoardType(3)};
    return all;
}

std::int32_t BoardType::Side() const {
    return kTypes[static_cast<size_t>(index_)].side;
}

std::string_view BoardType::Name() const {
    return kTypes[static_cast<size_t>(index_)].name;
}

std::string BoardType::KeySuffix() const {
    return std::to_string(index_);
}

const std::array<std::int32_t, 4>& BoardType::RandLevel() const {
    return kTypes[static_cast<size_t>(index_)].randLevel;
}
