// The search signature over fixed Boards (bench/signature_set.h):
//   signature            the search as the game runs it
//   signature literal    the literal transcription of the search: the same three figures
//   signature spread [literal]   the same over the game-spread set (50 Boards of the game)
#include <cstdio>
#include <cstring>
#include <span>

#include "bench/game_spread.h"
#include "bench/signature_set.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"

int main(int argc, char** argv) {
    bool literal = false;
    std::span<const Board> set = signature_boards();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "literal") == 0) {
            literal = true;
        } else if (std::strcmp(argv[i], "spread") == 0) {
            set = game_spread;
        } else {
            std::fprintf(stderr, "usage: signature [spread] [literal]\n");
            return 2;
        }
    }
    init_fpu();
    build_move_tables();
    build_eval_tables();
    const SearchSignature s = literal ? literal_signature(set) : search_signature(set);
    std::printf("%s\n", signature_text(s).c_str());
    return 0;
}
