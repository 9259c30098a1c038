// The picture of one game: a standalone SVG document drawn from its per-turn figures.
#pragma once

#include <string>

#include "game/figures.h"

// Four panels over a shared turn axis: the shown score; the highest tile as steps, each new
// highest tile marked and labelled at its first turn; the moves tried on a log scale; the
// slowest rating's milliseconds. A long game is thinned to the lowest and highest value of
// each pixel column, so peaks stay visible and the document stays small.
std::string chart_svg(const GameFigures& game);
