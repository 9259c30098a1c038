// A game played move by move, by a person or by the engine, from its opening or from a record
// read back: the moves taken back one by one, the whole kept as the text of its record. For a
// front end that plays outside a terminal, the web page's engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/position.h"
#include "game/record.h"
#include "search/searcher.h"
#include "search/settings.h"

// One move played: the position it was played from, who chose it and the ratings the turn keeps.
struct SessionTurn {
    Position before;
    MoveCode move = 0;
    Chooser by = Chooser::person;
    std::optional<TurnRatings> ratings;
};

class PlaySession {
  public:
    // The opening of the game of seed 0.
    PlaySession();

    // Starts the game of the seed afresh, with the program's default search settings.
    void new_game(std::uint32_t seed);

    // Plays the move from the position now, keeping the ratings for the record's turn when given;
    // false, with nothing changed, when the move changes nothing (or is no move).
    bool play(MoveCode move, Chooser by, const TurnRatings* ratings);

    // Takes back the last move, the random source with it; false at the opening.
    bool undo();

    // Reads a record (LF or CR LF) and makes its game the one played, at the position after its
    // last turn: a game stopped at a turn limit goes on, a game over stays over. On a record that
    // does not read, the game is left as it was and the reader's error is returned. The
    // reader's warning, if any, is kept in `warning`.
    std::string load(std::string_view text, std::string& warning);

    // The whole record: its first line, one line per turn, the result once the game is over;
    // every line ends in LF.
    std::string record_text() const;

    std::uint32_t seed() const { return seed_; }
    const Position& now() const { return now_; }
    const std::vector<SessionTurn>& turns() const { return turns_; }
    // The settings that the record's first line names: the default's, or those of the record
    // read.
    const SearchSettings& settings() const { return settings_; }
    bool over() const;
    bool can_undo() const { return !turns_.empty(); }
    // The last move played, or -1 at the opening.
    std::int32_t last_move() const;
    // The cell index of the tile that the last move placed, or -1 at the opening.
    std::int32_t new_tile() const;

  private:
    std::uint32_t seed_ = 0;
    SearchSettings settings_ = default_search_settings;
    std::vector<SessionTurn> turns_;
    Position now_;
};
