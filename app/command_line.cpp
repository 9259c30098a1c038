#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>

#include "board/board_text.h"

namespace {

// A whole decimal number from `low` to `high`, written with digits only; the error says why not.
std::optional<std::uint64_t> parse_number(const std::string& option, const std::string& text,
                                          std::uint64_t low, std::uint64_t high,
                                          std::string& error) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    const bool negative = text.size() > 1 && text[0] == '-' &&
                          text.find_first_not_of("0123456789", 1) == std::string::npos;
    if (negative) {
        error = option + ": " + text + " is out of range (" + range + ")";
        return std::nullopt;
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        error = option + ": '" + text + "' is not a number (" + range + ")";
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range || value < low || value > high) {
        error = option + ": " + text + " is out of range (" + range + ")";
        return std::nullopt;
    }
    return value;
}

constexpr const char* board_help =
    "Boards to rate: 16 tile values row by row (0 or a power of two from 2 to 32768), with ',' "
    "or blanks between cells and an optional '/' between rows, e.g. "
    "2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0; or a hexadecimal Board value, e.g. 0x10002 (cell 0 in the "
    "lowest 4 bits, each cell holding the exponent of its tile). '-' reads one Board per line "
    "from standard input until its end.";

// The error of a failed parse in one line, with the option that it is about.
std::string usage_error(const CLI::App& app, const CLI::ParseError& e) {
    std::string what = e.what();
    if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    // The parser's "--seed: 1 required N missing" and "--seed: At Most 1 required but
    // received 2", said plainly.
    const std::string option = what.substr(0, what.find(':'));
    if (option.starts_with("--") && what.ends_with(" missing")) {
        const CLI::Option* o = app.get_option_no_throw(option);
        return option + " needs a value " + (o != nullptr ? o->get_type_name() : "N");
    }
    if (option.starts_with("--") && what.find(" received ") != std::string::npos) {
        return option + " is given more than once";
    }
    return what + " (see tilemind --help)";
}

// The first argument that no option or command took, as an error.
std::string extra_error(const std::string& arg) {
    if (arg.starts_with("-") && arg != "-")
        return "unknown option " + arg + " (see tilemind --help)";
    return "unexpected argument '" + arg + "' (see tilemind --help)";
}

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
    app.set_version_flag("--version", std::string("tilemind ") + TILEMIND_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    std::string seed, turns, threads;
    bool no_wait = false, json = false;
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

    CLI::App* analyse = app.add_subcommand(
        "analyse",
        "Rate each Board given and print its grid, both scores, the four ratings and "
        "the best move; nothing is played");
    std::vector<std::string> board_args;
    analyse->add_option("BOARD", board_args, board_help)->type_name("BOARD");
    // --threads and --json may also follow the command and its Boards.
    analyse->fallthrough();
    analyse->footer("--threads N and --json apply to analyse as well.");

    CLI::App* games = app.add_subcommand(
        "games",
        "Play N games at once, without their trace: one line per game, then the table of their "
        "mean, median and maximum score, the share reaching 2048 to 32768, and the speed");
    std::string games_count;
    CLI::Option* games_count_opt =
        games
            ->add_option("N", games_count,
                         "The number of games (1 to " + std::to_string(max_games) + ")")
            ->type_name("N");
    games->fallthrough();
    games->footer(
        "The seeds are S to S+N-1 (--seed S, default 1); each game is the one game of its seed, "
        "cut at --turns N as that one is. --threads N caps the games played at once (default: "
        "the CPUs the process may use); --json writes the lines and the table as JSON. Ctrl+C "
        "writes the table of the games finished so far and exits with code 130.");

    // The terminal game: a person plays, with the engine beside them.
    CLI::App* terminal = app.add_subcommand(
        "play",
        "Play the game yourself in the terminal, full screen, with the engine's hints: the "
        "arrows or w a s d move, h rates the four moves, e lets the engine play one, space lets "
        "it play on, u takes a move back, q quits");
    std::string record_file;
    CLI::Option* record_opt =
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

    app.require_subcommand(0, 1);
    app.footer("The syntax of a Board: tilemind analyse --help");
    // Arguments that nothing takes are reported here, by name.
    app.allow_extras();
    analyse->allow_extras();
    games->allow_extras();

    CommandLine c;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        c.command = Command::print;
        c.text = app.help();
        return c;
    } catch (const CLI::CallForVersion& e) {
        c.command = Command::print;
        c.text = e.what();
        return c;
    } catch (const CLI::ParseError& e) {
        return bad_usage(usage_error(app, e));
    }

    for (const CLI::App* a :
         {static_cast<const CLI::App*>(&app), static_cast<const CLI::App*>(analyse),
          static_cast<const CLI::App*>(games), static_cast<const CLI::App*>(terminal)}) {
        if (!a->remaining().empty()) return bad_usage(extra_error(a->remaining().front()));
    }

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
        const auto v = parse_number("--threads", threads, 1, max_search_threads, error);
        if (!v) return bad_usage(error);
        c.threads = static_cast<unsigned>(*v);
    }
    c.wait = !no_wait;
    c.json = json;
    if (chart_opt->count() > 0) {
        if (chart.empty()) return bad_usage("--chart needs a value FILE");
        c.chart = chart;
    }

    if (games->parsed()) {
        for (const CLI::Option* game_only : {no_wait_opt, chart_opt}) {
            if (game_only->count() > 0) {
                return bad_usage(game_only->get_name() + " is an option of the game, not of games");
            }
        }
        if (games_count_opt->count() == 0)
            return bad_usage("games: no number of games given (see tilemind games --help)");
        const auto n = parse_number("games", games_count, 1, max_games, error);
        if (!n) return bad_usage(error);
        c.command = Command::games;
        c.games = static_cast<std::uint32_t>(*n);
        if (seed_opt->count() == 0) c.seed = 1;
        const std::uint64_t last = std::uint64_t{c.seed} + c.games - 1;
        if (last > std::numeric_limits<std::uint32_t>::max()) {
            return bad_usage("games: the seeds " + std::to_string(c.seed) + " to " +
                             std::to_string(last) + " go past 4294967295");
        }
    }

    if (analyse->parsed()) {
        for (const CLI::Option* game_only : {seed_opt, turns_opt, no_wait_opt, chart_opt}) {
            if (game_only->count() > 0) {
                return bad_usage(game_only->get_name() +
                                 " is an option of the game, not of analyse");
            }
        }
        if (board_args.empty())
            return bad_usage("analyse: no Board given (see tilemind analyse --help)");
        c.command = Command::analyse;
        for (const std::string& arg : board_args) {
            if (arg == "-") {
                c.boards.emplace_back();
                continue;
            }
            const BoardText b = parse_board(arg);
            if (!b.ok) return bad_usage("analyse: Board " + excerpt(arg) + ": " + b.error);
            c.boards.emplace_back(b.board);
        }
    }

    if (terminal->parsed()) {
        for (const CLI::Option* game_only : {turns_opt, no_wait_opt, chart_opt}) {
            if (game_only->count() > 0) {
                return bad_usage(game_only->get_name() + " is an option of the game, not of play");
            }
        }
        if (json) return bad_usage("--json is an option of the game, not of play");
        if (record_opt->count() > 0 && record_file.empty())
            return bad_usage("--record needs a value FILE");
        c.command = Command::terminal_play;
        c.record = record_file;
        c.seed_given = seed_opt->count() > 0;
    }
    return c;
}
