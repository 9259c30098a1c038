/*
 * Builds the tables that let a leaf be valued and weighted by lookups alone. The units of the
 * Lines come first, then the gains as differences between them; the weighted terms need only the
 * two weights. The first call of leaf_tables() does the work and later calls get the same tables.
 */
#include "search/leaf_terms.h"

#include <memory>

#include "board/eval.h"
#include "search/constants.h"

inline namespace TILEMIND_ARITH_NS {

namespace {

std::unique_ptr<LeafTables> build_leaf_tables() {
    auto t = std::make_unique<LeafTables>();
    for (unsigned l = 0; l < 65536; ++l) {
        t->lines[l].units = static_cast<std::uint16_t>(heur_line_table[l] / 1000.0f);
    }
    // A second pass, since a Line with a tile added has a higher index and its units must be known
    // already.
    for (int cell = 0; cell < 4; ++cell) {
        for (unsigned l = 0; l < 65536; ++l) {
            std::uint16_t gains = 0;
            if (((l >> (4 * cell)) & 0xF) == 0) {
                for (int rank = 1; rank <= 2; ++rank) {
                    const int gain = t->lines[l | (rank << (4 * cell))].units - t->lines[l].units;
                    // A gain of -5 for rank 2 becomes 59 in the high byte.
                    gains |= static_cast<std::uint16_t>((gain + gain_bias) << (8 * (rank - 1)));
                }
            }
            t->lines[l].gains[cell] = gains;
        }
    }
    for (int u = 0; u <= max_leaf_units; ++u) {
        const float value = static_cast<float>(1000 * u);
        // With no gain the two biases add 128, so u = 100 is read at 228.
        t->term[0][u + 2 * gain_bias] = leaf_term(extended_product(value, rank1_weight));
        t->term[1][u + 2 * gain_bias] = leaf_term(extended_product(value, rank2_weight));
    }
    return t;
}

}  // namespace

const LeafTables& leaf_tables() {
    // Never freed: a worker may still be searching while the program's statics go.
    static const LeafTables* const tables = build_leaf_tables().release();
    return *tables;
}

}  // namespace TILEMIND_ARITH_NS
