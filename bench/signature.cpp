// The search signature over fixed Boards (bench/signature_set.h):
//   signature            the search as the game runs it
//   signature literal    the literal transcription of the search: the same three figures
#include <cstdio>
#include <cstring>

#include "bench/signature_set.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"

int main(int argc, char** argv) {
    const bool literal = argc > 1 && std::strcmp(argv[1], "literal") == 0;
    init_fpu();
    build_move_tables();
    build_eval_tables();
    const SearchSignature s = literal ? literal_signature() : search_signature();
    std::printf("%s\n", signature_text(s).c_str());
    return 0;
}
