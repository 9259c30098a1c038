// The picture of one game, and of its review: a standalone SVG document drawn from its per-turn
// figures.
#pragma once

#include <string>
#include <vector>

#include "game/figures.h"

// Four panels over a shared turn axis: the shown score; the highest tile as steps, each new
// highest tile marked and labelled at its first turn; the moves tried on a log scale; the
// slowest rating's milliseconds. A long game is thinned to the lowest and highest value of
// each pixel column, so peaks stay visible and the document stays small.
std::string chart_svg(const GameFigures& game);

// The picture of a review of a game, over the same turn axis: the shown score and the highest
// tile as in the game's picture, then the loss of each turn's move against the engine's best
// (`losses`, one share per turn of game.turns) as bars on a percentage scale.
std::string review_chart_svg(const GameFigures& game, const std::vector<double>& losses);
