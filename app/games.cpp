#include "app/games.h"

#include "search/choose.h"
#include "study/games.h"

void games_command(const CommandLine& c) {
    run_games({.first_seed = c.seed,
               .count = c.games,
               .turn_limit = c.turn_limit,
               .workers = c.threads != 0 ? c.threads : search_threads(),
               .json = c.json});
}
