// The search signature: total moves tried and cache hits, and a digest of the ratings, over a
// fixed set of Boards, all four moves each. Any change that should not alter the search must
// leave all three unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "board/board.h"

struct SearchSignature {
    std::int64_t moves_tried = 0;
    std::int64_t cache_hits = 0;
    std::uint64_t digest = 0;
};

// The fixed Boards of the signature.
std::span<const Board> signature_boards();

// The search as the game runs it: one searcher keeps its memory from rating to rating.
SearchSignature search_signature(std::span<const Board> boards = signature_boards());

// The literal transcription of the search, a fresh map for every rating.
SearchSignature literal_signature(std::span<const Board> boards = signature_boards());

// "moves tried N  cache hits N  ratings digest 16 hex digits"
std::string signature_text(const SearchSignature& s);
