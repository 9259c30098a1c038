/*
 * Turns argv into a CommandLine, or into one that holds a one-line usage error. CLI11 only sorts
 * the arguments into strings, flags and commands; parse_number, parse_probability and parse_board
 * check the values afterwards, so their errors are worded here. The checks run in a fixed order:
 * option values that are really other options, repeats that disagree, leftover arguments, numbers,
 * and last the rules of the command given. The result is filled in along the way, and the first
 * error replaces it with a fresh one from bad_usage.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>

#include "board/board_text.h"

namespace {

// A whole decimal number from `low` to `high`, written with digits only; the error says why not.
std::optional<std::uint64_t> parse_number(const std::string& option, const std::string& text,
                                          std::uint64_t low, std::uint64_t high,
                                          std::string& error) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    // A minus sign with digits after it is a number, so "-5" is reported as out of range, while
    // "-x" falls through to "is not a number". The size test keeps a lone "-" out, since a search
    // from position 1 finds nothing wrong in it.
    const bool negative = text.size() > 1 && text[0] == '-' &&
                          text.find_first_not_of("0123456789", 1) == std::string::npos;
    if (negative) {
        error = option + ": " + excerpt(text) + " is out of range (" + range + ")";
        return std::nullopt;
    }
    // from_chars stops at the first character that it can't use and would read "12x" as 12, so the
    // whole text is checked first. Empty text needs its own test because find_first_not_of finds
    // nothing in it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        error = option + ": " + excerpt(text) + " is not a number (" + range + ")";
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves `value` at 0, which a range starting at 0 would accept; the
    // error code is what refuses a 30-digit seed. Leading zeros pass: "007" is 7.
    if (r.ec == std::errc::result_out_of_range || value < low || value > high) {
        error = option + ": " + excerpt(text) + " is out of range (" + range + ")";
        return std::nullopt;
    }
    return value;
}

// --min-probability: a decimal number from 0.000001 to 1 (digits, one optional '.', an optional
// exponent), read as the float nearest it. No sign, no hexadecimal, no inf or nan, no
// locale's comma: a study's settings are written the same everywhere.
std::optional<float> parse_probability(const std::string& text, std::string& error) {
    const std::string what = "--min-probability: " + excerpt(text);
    // The position that the steps below share: `digits` moves it past a run of digits and returns
    // the length of the run. For "1e-4" it goes from 0 to 1 over the mantissa, to 3 over "e-" and
    // to 4, the end of the text.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    // Counts the digits on both sides of the point together, so "5." and ".5" are numbers and a
    // lone "." is not.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    bool decimal = mantissa > 0;
    if (decimal && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An 'e' must have digits after it: "1e" and "1e+" are refused here.
        decimal = digits() > 0;
    }
    // Text left over after the number, such as the "x" of "0.5x", is refused too.
    if (!decimal || i != text.size()) {
        error = what + " is not a decimal number (0.000001 to 1)";
        return std::nullopt;
    }
    float value = 0;
    // Read a second time as a double, because rounding to float can hide a value above 1:
    // 1.00000001 becomes exactly 1.0f and would pass, while the double is still greater than 1.
    double wide = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    std::from_chars(text.data(), end, wide);
    // Underflow to 0 or past the floats' range: out of range as much as 0 or 2 is.
    if (r.ec != std::errc{} || !(value >= min_probability_floor) || value > 1.0f || wide > 1.0) {
        error = what + " is out of range (0.000001 to 1)";
        return std::nullopt;
    }
    return value;
}

// In the example 0x10002 the lowest digit is 2, so cell 0 holds the tile 4, and the fifth digit is
// 1, so cell 4 holds the tile 2.
constexpr const char* board_help =
    "Boards to rate: 16 tile values row by row (0 or a power of two from 2 to 32768), with ',' "
    "or blanks between cells and an optional '/' between rows, e.g. "
    "2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0; or a hexadecimal Board value, e.g. 0x10002 (cell 0 in the "
    "lowest 4 bits, each cell holding the exponent of its tile). '-' reads one Board per line "
    "from standard input until its end.";

// The error of a failed parse in one line, with the option that it is about.
std::string usage_error(const CLI::App& app, const CLI::ParseError& e) {
    std::string what = e.what();
    // The error must stay a single line, as CommandLine::error promises, so the rest of a longer
    // message is dropped.
    if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    // The parser's "--seed: 1 required N missing", said plainly.
    const std::string option = what.substr(0, what.find(':'));
    // Both ends of the message are tested, so other errors about an option keep the parser's
    // words. "--seed: 1 required N missing" becomes "--seed needs a value N".
    if (option.starts_with("--") && what.ends_with(" missing")) {
        const CLI::Option* o = app.get_option_no_throw(option);
        return option + " needs a value " + (o != nullptr ? o->get_type_name() : "N");
    }
    // "json was given a disallowed flag override": a value given to a flag, as in --json=x.
    if (const auto end = what.find(" was given a disallowed flag override");
        end != std::string::npos) {
        // The message names the flag without its dashes, so they are put back: two for a word such
        // as json, one for a single letter.
        const std::string flag = what.substr(0, end);
        return (flag.size() == 1 ? "-" : "--") + flag + " takes no value";
    }
    return what + " (see tilemind --help)";
}

std::string unexpected_argument(const std::string& arg) {
    return "unexpected argument " + excerpt(arg) + " (see tilemind --help)";
}

// The first argument that no option or command took, as an error.
std::string extra_error(const std::string& arg) {
    // A lone "-" is not an option but the name of standard input, so it is reported as an
    // unexpected argument.
    if (arg.starts_with("-") && arg != "-")
        return "unknown option " + excerpt(arg) + " (see tilemind --help)";
    return unexpected_argument(arg);
}

// The parser gives an option the next argument whatever it is, so in `--chart --json` or
// `--seed --turns 5` the option was given none: a value that starts with "-" is taken for one
// left out. A negative number is left to the check of the number, which says what is wrong.
bool is_left_out(const std::string& value, bool number) {
    // With `number` set, "-5" is not left out and goes on to parse_number, while "-" and "--turns"
    // are. Without it, as for a file name, a leading "-" is enough, so even "-5" counts as left
    // out.
    if (!value.starts_with("-")) return false;
    return !number || value.size() == 1 ||
           value.find_first_not_of("0123456789", 1) != std::string::npos;
}

// Starts from a fresh CommandLine, so no setting read before the error is handed on with it.
CommandLine bad_usage(std::string error) {
    CommandLine c;
    c.command = Command::bad_usage;
    c.error = "tilemind: " + std::move(error);
    return c;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const argv[]) {
    CLI::App app{
        "tilemind plays the sliding-tile merging game by itself and prints every step of "
        "its reasoning. Without a command it plays one game from the fixed opening, "
        "then waits for Enter.",
        "tilemind"};
    // A flag takes no value: --json=x is refused rather than read as true or false.
    app.option_defaults()->disable_flag_override();
    app.set_version_flag("--version", std::string("tilemind ") + TILEMIND_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    // The numbers are taken as text, so the parser converts nothing and parse_number decides what
    // is valid. The options hold references to these variables, which must therefore outlive
    // app.parse.
    std::string seed, turns, threads;
    bool no_wait = false, json = false;
    // The pointers to the options are kept because count() tells an option that was not given from
    // one given an empty value; the string is empty in both cases.
    CLI::Option* seed_opt = app.add_option("--seed", seed,
                                           "Start the random source from N (0 to 4294967295); 0 is "
                                           "the standard game, every seed gives one game")
                                ->type_name("N");
    CLI::Option* turns_opt =
        app.add_option("--turns", turns, "Play at most N turns, then stop as a finished game ends")
            ->type_name("N");
    CLI::Option* threads_opt =
        app.add_option("--threads", threads,
                       "Search with at most N threads (1 to " + std::to_string(max_search_threads) +
                           "; 1 rates the moves one after another); default: the CPUs the "
                           "process may use")
            ->type_name("N");
    CLI::Option* no_wait_opt =
        app.add_flag("--no-wait", no_wait, "Do not wait for Enter at the end");
    app.add_flag("--json", json,
                 "Write one JSON object per turn (or per Board, or per game) and a last one with "
                 "the result");
    std::string chart;
    CLI::Option* chart_opt =
        app.add_option("--chart", chart,
                       "After the game, write FILE: a picture of it as SVG (the score, the "
                       "highest tile, the moves tried and the time per turn)")
            ->type_name("FILE");
    // A repeated option is not refused by the parser: every value it was given is checked below.
    for (CLI::Option* o : {seed_opt, turns_opt, threads_opt, chart_opt})
        o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // The search's settings, for the game, analyse and games; a review takes its record's.
    std::string depth, min_probability;
    CLI::Option* depth_opt =
        app.add_option("--depth", depth,
                       "Search N levels of moves deep (" + std::to_string(min_search_depth) +
                           " to " + std::to_string(max_search_depth) +
                           "; default 8); the cache's depth follows, 2 levels less")
            ->type_name("N")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::Option* min_probability_opt =
        app.add_option("--min-probability", min_probability,
                       "Follow no line of play less likely than P (a decimal number from "
                       "0.000001 to 1; default 0.0001)")
            ->type_name("P")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    CLI::App* analyse = app.add_subcommand(
        "analyse",
        "Rate each Board given and print its grid, both scores, the four ratings and "
        "the best move; nothing is played");
    std::vector<std::string> board_args;
    analyse->add_option("BOARD", board_args, board_help)->type_name("BOARD");
    // --threads and --json may also follow the command and its Boards.
    analyse->fallthrough();
    analyse->footer(
        "--threads N, --json, --depth N and --min-probability P apply to analyse as well.");

    CLI::App* games = app.add_subcommand(
        "games",
        "Play N games at once, without their trace: one line per game, then the table of their "
        "mean, median and maximum score, the share reaching 2048 to 32768, and the speed");
    std::string games_count;
    // The count is not marked as required, since it may also stand after "--", where the parser
    // doesn't see it. Whether it was given is checked once those operands have been handed out.
    CLI::Option* games_count_opt =
        games
            ->add_option("N", games_count,
                         "The number of games (1 to " + std::to_string(max_games) + ")")
            ->type_name("N");
    std::string out;
    CLI::Option* out_opt =
        games
            ->add_option("--out", out,
                         "Append a record of each game to FILE as soon as it is finished (JSON "
                         "lines, synced to the disk)")
            ->type_name("FILE");
    bool resume = false;
    CLI::Option* resume_opt = games->add_flag(
        "--resume", resume,
        "Play only the seeds that the --out file does not hold yet, and append them");
    games->fallthrough();
    games->footer(
        "The seeds are S to S+N-1 (--seed S, default 1); each game is the one game of its seed, "
        "cut at --turns N as that one is. --threads N caps the games played at once (default: "
        "the CPUs the process may use); --json writes the lines and the table as JSON; --depth N "
        "and --min-probability P set the search, and the records carry them. Ctrl+C "
        "writes the table of the games finished so far and exits with code 130.");

    // tally: the records of many runs, merged.
    CLI::App* tally = app.add_subcommand(
        "tally",
        "Print the table of the games that record files of games --out hold: shards of many "
        "runs or machines, in any order, the same game twice counted once");
    std::vector<std::string> tally_files;
    tally->add_option("FILE", tally_files, "Record files written by games --out")
        ->type_name("FILE");
    tally->fallthrough();
    tally->footer(
        "--json writes the lines and the table as JSON; --chart FILE draws the distribution of "
        "the final scores and of the highest tiles as SVG.");
    // Lets the parse succeed with arguments left over; they are then found in remaining() and
    // reported by extra_error.
    tally->allow_extras();

    // review: a record of a game, its moves set against the engine's best.
    CLI::App* review = app.add_subcommand(
        "review",
        "Rate every turn of a record of a game as analyse would and set the move played against "
        "the engine's best: the loss per turn, the share of best moves, the largest losses");
    std::string record_arg;
    CLI::Option* record_opt =
        review
            ->add_option("RECORD", record_arg,
                         "The record: the JSON trace of a game (tilemind --json) or a person's "
                         "game; '-' reads it from standard input")
            ->type_name("RECORD");
    review->fallthrough();
    review->footer(
        "The ratings that the record keeps are taken as they are; the others are computed. "
        "--json writes one object per turn and a summary; --chart FILE draws the loss per turn "
        "under the game's score and highest tile; --threads N caps the search threads.");
    review->allow_extras();

    // The terminal game: a person plays, with the engine beside them.
    CLI::App* terminal = app.add_subcommand(
        "play",
        "Play the game yourself in the terminal, full screen, with the engine's hints: the "
        "arrows or w a s d move, h rates the four moves, e lets the engine play one, space lets "
        "it play on, u takes a move back, q quits");
    std::string record_file;
    CLI::Option* record_file_opt =
        terminal
            ->add_option("--record", record_file,
                         "Keep the game in FILE as it is played (JSON Lines, each move synced to "
                         "the disk); a FILE that holds a game continues it")
            ->type_name("FILE");
    terminal->fallthrough();
    terminal->footer(
        "--seed N starts the game of seed N (default 0, the standard game); with --record of an "
        "existing game it must be that game's seed. --threads N caps the threads of the hints.");
    terminal->allow_extras();

    // At most one command, which the branches below rely on. With none, `command` keeps its
    // default, Command::play.
    app.require_subcommand(0, 1);
    app.footer("The syntax of a Board: tilemind analyse --help");
    // Arguments that nothing takes are reported here, by name.
    app.allow_extras();
    analyse->allow_extras();
    games->allow_extras();

    // "--" ends the options, as for any command: what follows it is Boards or the number of
    // games, whatever it looks like. The parser's own reading of "--" depends on the command
    // before it, so it never sees one.
    int options_end = argc;
    // What follows the first "--"; a second "--" is an operand like any other. For `tilemind games
    // -- 5`, options_end is 2 and operands holds "5".
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            options_end = i;
            operands.assign(argv + i + 1, argv + argc);
            break;
        }
    }

    CommandLine c;
    try {
        // options_end stands in for argc, so the parser sees just the arguments before "--".
        app.parse(options_end, argv);
    } catch (const CLI::CallForHelp&) {
        // Help and version arrive as exceptions derived from ParseError, so their handlers must
        // come before the one for ParseError, or --help would end as bad usage. app.help() gives
        // the help of the command when one was named, so `analyse --help` describes analyse.
        c.command = Command::print;
        c.text = app.help();
        return c;
    } catch (const CLI::CallForVersion& e) {
        // The exception's text is the version string set above.
        c.command = Command::print;
        c.text = e.what();
        return c;
    } catch (const CLI::ParseError& e) {
        return bad_usage(usage_error(app, e));
    }

    // The second member says whether the option takes a number, which decides how is_left_out
    // treats a value like "-5". --depth and --min-probability have their own loop, as a value of
    // theirs may also start with "-.".
    const std::pair<const CLI::Option*, bool> valued[] = {
        {seed_opt, true},   {turns_opt, true}, {threads_opt, true},
        {chart_opt, false}, {out_opt, false},  {record_file_opt, false}};
    for (const auto& [option, number] : valued) {
        // results() holds each value that was given, not just the last one that the variable
        // receives, so a bad value can't hide behind a good one given later.
        for (const std::string& value : option->results()) {
            if (is_left_out(value, number)) {
                return bad_usage(option->get_name() + " needs a value " + option->get_type_name() +
                                 ", not " + excerpt(value));
            }
        }
    }
    // The search's settings: a value that looks like a negative number is out of range, any
    // other that starts with '-' an option where the value was left out.
    for (CLI::Option* option : {depth_opt, min_probability_opt}) {
        for (const std::string& value : option->results()) {
            // Just the character after the sign is looked at: "-3" and "-.5" go on to the number
            // checks, which refuse them with the accepted range, while "--json" is reported as a
            // missing value.
            const bool negative =
                value.size() > 1 && value[0] == '-' && (std::isdigit(value[1]) || value[1] == '.');
            if (value.starts_with("-") && !negative) {
                return bad_usage(option->get_name() + " needs a value " + option->get_type_name() +
                                 ", not " + excerpt(value));
            }
        }
    }
    // An option given again must say the same again, flags and options with a value alike: a
    // script may well pass a flag twice, and two different values are never chosen between.
    const CLI::App* const apps[] = {&app, analyse, games, review, tally, terminal};
    for (const CLI::App* a : apps) {
        for (const CLI::Option* o : a->get_options()) {
            // Positional arguments are passed over, because several different Boards or files are
            // what they are for.
            if (!o->nonpositional()) continue;
            for (const std::string& value : o->results()) {
                // Comparing with the first value is enough to find any difference. The texts are
                // compared, not the numbers, so `--seed 1 --seed 01` is refused.
                if (value != o->results().front()) {
                    return bad_usage(o->get_name() + " is given different values: " +
                                     excerpt(o->results().front()) + " and " + excerpt(value));
                }
            }
        }
    }
    for (const CLI::App* a : apps) {
        // Must come after the check for values left out. In `--seed --turns 5` the seed takes
        // "--turns" and 5 is left over; the useful message is that --seed needs a value, not that
        // 5 is unexpected.
        if (!a->remaining().empty()) return bad_usage(extra_error(a->remaining().front()));
    }
    // True when the count came from the parser or, further down, from the operands after "--".
    bool games_count_given = games_count_opt->count() > 0;
    auto operand = operands.begin();
    if (analyse->parsed()) {
        // Appended after the Boards found before "--", which keeps the order of the command line.
        board_args.insert(board_args.end(), operand, operands.end());
        operand = operands.end();
    } else if (games->parsed() && !games_count_given && operand != operands.end()) {
        // Takes one operand and leaves the rest for the check below, so `games -- 5 6` reports 6
        // as unexpected. A count given before "--" makes the 5 unexpected as well.
        games_count = *operand++;
        games_count_given = true;
    } else if (tally->parsed()) {
        tally_files.insert(tally_files.end(), operand, operands.end());
        operand = operands.end();
    }
    // The game itself, review and play take no operands, so with them anything after "--" ends
    // here.
    if (operand != operands.end()) return bad_usage(unexpected_argument(*operand));

    std::string error;
    if (seed_opt->count() > 0) {
        const auto v =
            parse_number("--seed", seed, 0, std::numeric_limits<std::uint32_t>::max(), error);
        if (!v) return bad_usage(error);
        c.seed = static_cast<std::uint32_t>(*v);
    }
    if (turns_opt->count() > 0) {
        const auto v =
            parse_number("--turns", turns, 0, std::numeric_limits<std::int32_t>::max(), error);
        if (!v) return bad_usage(error);
        c.turn_limit = static_cast<std::int32_t>(*v);
    }
    if (threads_opt->count() > 0) {
        // The lowest value is 1, which leaves 0 in `threads` free to mean that the option was not
        // given.
        const auto v = parse_number("--threads", threads, 1, max_search_threads, error);
        if (!v) return bad_usage(error);
        c.threads = static_cast<unsigned>(*v);
    }
    // The search's settings, checked before any Board or game.
    std::int32_t search_depth = default_search_settings.depth;
    // Both settings start from the defaults, so giving one option leaves the other setting at its
    // default when search_settings_for combines them.
    float search_floor = default_search_settings.min_probability;
    if (depth_opt->count() > 0) {
        const auto v = parse_number("--depth", depth, min_search_depth, max_search_depth, error);
        if (!v) return bad_usage(error);
        search_depth = static_cast<std::int32_t>(*v);
    }
    if (min_probability_opt->count() > 0) {
        const auto v = parse_probability(min_probability, error);
        if (!v) return bad_usage(error);
        search_floor = *v;
    }
    c.settings = search_settings_for(search_depth, search_floor);
    if (review->parsed() || tally->parsed()) {
        // Refused even when the value equals the default: what counts is that the option was
        // given, since the settings of these commands come from the records.
        for (const CLI::Option* o : {depth_opt, min_probability_opt}) {
            if (o->count() > 0) {
                return bad_usage(o->get_name() + " is not an option of " +
                                 (review->parsed() ? "review: it rates with the record's settings"
                                                   : "tally: the records carry their settings"));
            }
        }
    }

    // The first of the options given, with what is wrong with it; "" when none was given.
    const auto first_given = [](std::initializer_list<const CLI::Option*> options,
                                const std::string& wrong) -> std::string {
        // The order of the list decides which option is named, not the order on the command line:
        // `analyse --chart f --seed 1` reports --seed.
        for (const CLI::Option* o : options) {
            if (o->count() > 0) return o->get_name() + wrong;
        }
        return "";
    };
    const auto not_of = [](const std::string& command) {
        return " is an option of the game, not of " + command;
    };

    c.wait = !no_wait;
    c.json = json;
    if (chart_opt->count() > 0) {
        // An empty name means "no picture" in CommandLine::chart, so `--chart ""` would silently
        // draw nothing if it were let through.
        if (chart.empty()) return bad_usage("--chart needs a value FILE");
        c.chart = chart;
    }

    if (games->parsed()) {
        // --seed, --turns, --threads and --json are left out of this list because they apply to
        // games as well.
        if (const std::string e = first_given({no_wait_opt, chart_opt}, not_of("games"));
            !e.empty())
            return bad_usage(e);
        if (!games_count_given)
            return bad_usage("games: no number of games given (see tilemind games --help)");
        const auto n = parse_number("games", games_count, 1, max_games, error);
        if (!n) return bad_usage(error);
        if (resume_opt->count() > 0 && out_opt->count() == 0) {
            return bad_usage("games: --resume needs --out FILE, the file to carry on with");
        }
        if (out_opt->count() > 0 && out.empty()) return bad_usage("--out needs a value FILE");
        c.command = Command::games;
        c.games = static_cast<std::uint32_t>(*n);
        c.out = out;
        c.resume = resume;
        // count() is asked rather than the value, because 0 is a valid seed: `--seed 0` starts at
        // 0, and no --seed starts at 1.
        if (seed_opt->count() == 0) c.seed = 1;
        // Added in 64 bits, as 32 would wrap around: seed 4294967295 with 2 games gives
        // 4294967296, which the next test refuses. The count is at least 1 here, so subtracting 1
        // can't go below the first seed.
        const std::uint64_t last = std::uint64_t{c.seed} + c.games - 1;
        if (last > std::numeric_limits<std::uint32_t>::max()) {
            return bad_usage("games: the seeds " + std::to_string(c.seed) + " to " +
                             std::to_string(last) + " go past 4294967295");
        }
    }

    if (analyse->parsed()) {
        if (const std::string e =
                first_given({seed_opt, turns_opt, no_wait_opt, chart_opt}, not_of("analyse"));
            !e.empty())
            return bad_usage(e);
        if (board_args.empty())
            return bad_usage("analyse: no Board given (see tilemind analyse --help)");
        c.command = Command::analyse;
        // The Boards are all parsed before any is rated, so a bad one late in the list stops the
        // command before it writes a result.
        for (const std::string& arg : board_args) {
            if (arg == "-") {
                // An empty entry marks the place of standard input among the Boards, so
                // analyse_boards reads it in its turn.
                c.boards.emplace_back();
                continue;
            }
            const BoardText b = parse_board(arg);
            if (!b.ok) return bad_usage("analyse: " + board_text_error(arg, b));
            c.boards.emplace_back(b.board);
        }
    }

    if (review->parsed()) {
        // --chart is not in the list, as review can draw one too; --threads and --json are
        // accepted as well.
        if (const std::string e = first_given({seed_opt, turns_opt, no_wait_opt}, not_of("review"));
            !e.empty())
            return bad_usage(e);
        if (record_opt->count() == 0)
            return bad_usage("review: no record given (see tilemind review --help)");
        c.command = Command::review;
        c.record = record_arg;
    }

    if (tally->parsed()) {
        // Unlike the other commands, tally refuses --threads too, so the message says just that
        // the option is not one of tally's.
        if (const std::string e = first_given({seed_opt, turns_opt, no_wait_opt, threads_opt},
                                              " is not an option of tally");
            !e.empty())
            return bad_usage(e);
        if (tally_files.empty())
            return bad_usage("tally: no record file given (see tilemind tally --help)");
        c.command = Command::tally;
        c.record_files = tally_files;
    }

    if (terminal->parsed()) {
        if (const std::string e = first_given({turns_opt, no_wait_opt, chart_opt}, not_of("play"));
            !e.empty())
            return bad_usage(e);
        // Tested through its variable, because no pointer to the --json option was kept for
        // first_given.
        if (json) return bad_usage("--json is an option of the game, not of play");
        // An empty `record` means that no record is kept, so an empty name is refused rather than
        // taken for that.
        if (record_file_opt->count() > 0 && record_file.empty())
            return bad_usage("--record needs a value FILE");
        c.command = Command::terminal_play;
        c.record = record_file;
        // Needed because 0 is both the default and a seed that can be asked for; the value alone
        // doesn't tell `--seed 0` from no --seed.
        c.seed_given = seed_opt->count() > 0;
    }
    return c;
}
