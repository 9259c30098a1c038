// The picture of many games' results: a standalone SVG document of the distribution of their
// final scores and of their highest tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/figures.h"

// Two panels. The share of games scoring at most each score: a step of 1/N at each game's
// score, the jumps of one pixel column drawn as one, so that many games stay small; the mean
// marked. Then a bar per highest tile, from the lowest that a game ended with up to 32768: the
// share of games ending with it, and under it that share and their count; with a dot for the
// share reaching it (at least that tile) and its 95% Wilson interval as an error bar. The title
// names the games, their seeds, the turn limit (`turn_limit`, or no_turn_limit for whole games)
// and the mean score; without games, each panel says so. `games` holds one result per seed.
std::string distribution_chart_svg(const std::vector<GameResult>& games, std::int32_t turn_limit);
