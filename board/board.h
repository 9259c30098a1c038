// Board and Line: the 4x4 grid as one 64-bit word and one row or column as 16 bits.
#pragma once

#include <cstdint>

using Board = std::uint64_t;  // cell (r, c) at bits 16r+4c; cell index k = 4r+c at bits 4k
using Line = std::uint16_t;   // cell i at bits 4i, cell 0 in the low nibble
using MoveCode = std::int32_t;

enum : MoveCode { move_up = 0, move_down = 1, move_left = 2, move_right = 3 };

constexpr int rank_at(Board b, int k) {
    return static_cast<int>((b >> (4 * k)) & 0xF);
}

constexpr Board with_rank(Board b, int k, int rank) {
    return b | (static_cast<Board>(rank) << (4 * k));
}

constexpr Line row_line(Board b, int r) {
    return static_cast<Line>(b >> (16 * r));
}

// One column moved to the place of column 0: the caller masks with 0x000F000F000F000F.
constexpr Line pack_column(std::uint64_t x) {
    return static_cast<Line>(x | (x >> 12) | (x >> 24) | (x >> 36));
}

constexpr Line column_line(Board b, int c) {
    return pack_column((b >> (4 * c)) & 0x000F000F000F000FULL);
}

constexpr std::uint64_t spread_column(Line l) {
    const std::uint64_t x = l;
    return (x | (x << 12) | (x << 24) | (x << 36)) & 0x000F000F000F000FULL;
}

constexpr Line mirror_line(Line l) {
    return static_cast<Line>((l >> 12) | ((l >> 4) & 0x00F0) | ((l << 4) & 0x0F00) |
                             ((l << 12) & 0xF000));
}

// Boards mirrored on their main diagonal, one Board or a vector of them: row i of each result
// is column i of its Board.
template <class Boards>
constexpr Boards transposed(Boards b) {
    // Swap the off-diagonal cells of each 2x2 block, then the off-diagonal 2x2 blocks.
    const Boards a = (b & 0xF0F00F0FF0F00F0FULL) | ((b & 0x0000F0F00000F0F0ULL) << 12) |
                     ((b & 0x0F0F00000F0F0000ULL) >> 12);
    return (a & 0xFF00FF0000FF00FFULL) | ((a & 0x00FF00FF00000000ULL) >> 24) |
           ((a & 0x00000000FF00FF00ULL) << 24);
}

constexpr Board transpose(Board b) {
    return transposed(b);
}

// Two Boards side by side in one vector register (SSE2 on x86-64, NEON on aarch64), for the
// transposes that come in pairs.
using BoardPair = std::uint64_t __attribute__((vector_size(16)));

// The bit of empty_nibbles for a cell, moved to the cell's place in the transposed Board.
inline constexpr Board transposed_cell_bits[16] = {
    Board{1} << 0,  Board{1} << 16, Board{1} << 32, Board{1} << 48, Board{1} << 4,  Board{1} << 20,
    Board{1} << 36, Board{1} << 52, Board{1} << 8,  Board{1} << 24, Board{1} << 40, Board{1} << 56,
    Board{1} << 12, Board{1} << 28, Board{1} << 44, Board{1} << 60};
constexpr Board transposed_cell_bit(Board bit) {
    return transposed_cell_bits[__builtin_ctzll(bit) >> 2];
}

// Bit 4k of the result is set when cell k is empty: its lowest set bit, or twice it, is a new
// tile of rank 1, or 2, in the first empty cell.
constexpr std::uint64_t empty_nibbles(Board b) {
    // Fold each nibble onto its low bit: a nibble is empty exactly when its bit 0 ends up 0.
    std::uint64_t x = b | (b >> 1);
    x |= x >> 2;
    return ~x & 0x1111111111111111ULL;
}

// The bits of empty_nibbles added up by one multiplication: cells 1 to 15 land in the top
// nibble (at most 15, so no carry leaves it) and cell 0 is added on its own.
constexpr int nibble_count(std::uint64_t nibbles) {
    return static_cast<int>(((nibbles >> 4) * 0x1111111111111111ULL) >> 60) +
           static_cast<int>(nibbles & 1);
}

// Bit i of the result is set when cell i is empty.
constexpr unsigned empty_mask(Board b) {
    std::uint64_t x = empty_nibbles(b);
    // Gather bit 4k to bit k.
    x = (x | (x >> 3)) & 0x0303030303030303ULL;
    x = (x | (x >> 6)) & 0x000F000F000F000FULL;
    x = (x | (x >> 12)) & 0x000000FF000000FFULL;
    x = (x | (x >> 24)) & 0xFFFFULL;
    return static_cast<unsigned>(x);
}

// Bits set in a 16-bit mask, without relying on a popcount instruction.
constexpr int cell_count(unsigned mask) {
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}

constexpr int empty_cell_count(Board b) {
    return cell_count(empty_mask(b));
}

constexpr int max_rank(Board b) {
    int m = 0;
    while (b != 0) {
        const int r = static_cast<int>(b & 0xF);
        if (r > m) m = r;
        b >>= 4;
    }
    return m;
}
