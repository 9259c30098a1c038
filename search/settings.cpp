/*
 * Keeps one settings record, shared by the searching threads without a lock.
 */
#include "search/settings.h"

namespace {

SearchSettings in_force = default_search_settings;

}  // namespace

void set_search_settings(const SearchSettings& settings) {
    in_force = settings;
}

const SearchSettings& search_settings() {
    // Not a copy: a later set shows through this reference.
    return in_force;
}
