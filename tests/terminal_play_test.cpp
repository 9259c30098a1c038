// The terminal game as a person meets it: the real program in a real terminal (a tmux pane of a
// tmux server of each test's own), keys sent in and the screen read back; and the record it
// leaves, read by the record reader.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board_text.h"
#include "board/eval.h"
#include "board/moves.h"
#include "game/record.h"
#include "runtime/append_file.h"
#include "subprocess.h"

namespace {

// The environment of the game and of the analyses it is compared with: "." as the decimal
// separator, UTF-8 for the grid's lines (the grid reads the same without it).
const std::map<std::string, std::string> test_locale = {{"LC_ALL", "C.UTF-8"}};

std::string tmux_path() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string file = dir + "/tmux";
        if (::access(file.c_str(), X_OK) == 0) return file;
    }
    return "";
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (const char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// A tmux server of its own, with one session running `command` in a pane of the given size;
// the server is killed when the test ends, whatever happens.
class Terminal {
  public:
    Terminal(const std::string& command, int columns = 100, int lines = 40) {
        static std::atomic<int> count{0};
        socket_ = "tilemind-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        tmux_ = tmux_path();
        started_ = !tmux_.empty() && tmux({"new-session", "-d", "-x", std::to_string(columns), "-y",
                                           std::to_string(lines), command})
                                             .exit_code == 0;
        if (started_) {
            socket_path_ = tmux({"display-message", "-p", "#{socket_path}"}).out;
            if (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() { kill_server(); }

    bool started() const { return started_; }

    RunResult tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return run_process(tmux_, {.args = std::move(args), .stdin_file = "/dev/null"});
    }

    void keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args = {"send-keys", "-t", "0"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }

    std::string screen() const { return tmux({"capture-pane", "-p", "-t", "0"}).out; }

    // The screen once it satisfies `ok`, polled for up to 20 s; the last screen seen otherwise.
    std::string wait_for(const std::function<bool(const std::string&)>& ok) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string s;
        while (std::chrono::steady_clock::now() < end) {
            s = screen();
            if (ok(s)) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen did not come:\n" << s;
        return s;
    }

    std::string wait_for_text(const std::string& text) const {
        return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; });
    }

    int pane_pid() const {
        return std::atoi(tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"}).out.c_str());
    }

    // Ends the server and takes its socket away: tmux leaves the file behind.
    void kill_server() const {
        if (!started_) return;
        tmux({"kill-server"});
        std::error_code ignored;
        if (socket_path_.ends_with("/" + socket_)) std::filesystem::remove(socket_path_, ignored);
    }

  private:
    std::string tmux_;
    std::string socket_;
    std::string socket_path_;
    bool started_ = false;
};

// The command of the pane: the game, then its exit code and the terminal's modes, and the pane
// left open to be read. Ctrl+C reaches the pane's shell as well as the game: the shell's trap
// keeps it going (the game itself starts with the signal's default action, as from a shell).
std::string game_command(const std::vector<std::string>& args) {
    std::string c = "trap : INT; env LC_ALL=C.UTF-8 " + quoted(TILEMIND_BINARY) + " play";
    for (const std::string& a : args) {
        c += ' ';
        c += quoted(a);
    }
    return c + "; echo \"exit code $?\"; stty -a; exec sleep 600";
}

// The code points of a line of the screen (UTF-8), each as its own string.
std::vector<std::string> characters(const std::string& line) {
    std::vector<std::string> cs;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cs.push_back(line.substr(i, n));
        i += n;
    }
    return cs;
}

// The Board drawn on the screen: the grid at the left, cells of 7 columns by 3 lines between
// vertical lines (drawn as '│', or 'x' of the terminal's line-drawing set), the value on each
// cell's middle line. Nothing when no whole grid is there.
std::optional<Board> screen_board(const std::string& screen) {
    std::vector<std::array<std::string, 4>> rows;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> cs = characters(line);
        if (cs.size() < 34) continue;
        bool cells = true;
        for (std::size_t x = 1; x <= 33; x += 8) cells = cells && (cs[x] == "│" || cs[x] == "x");
        if (!cells) continue;
        std::array<std::string, 4> fields;
        for (std::size_t c = 0; c < 4; ++c) {
            for (std::size_t x = 2 + 8 * c; x < 9 + 8 * c; ++x) {
                if (cs[x] != " ") fields[c] += cs[x];
            }
        }
        rows.push_back(fields);
    }
    if (rows.size() != 12) return std::nullopt;
    std::string text;
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            const std::string& v = rows[3 * r + 1][c];
            if (!rows[3 * r][c].empty() || !rows[3 * r + 2][c].empty()) return std::nullopt;
            text += (v.empty() ? "0" : v) + " ";
        }
    }
    const BoardText b = parse_board(text);
    return b.ok ? std::optional<Board>(b.board) : std::nullopt;
}

std::function<bool(const std::string&)> shows_board(Board board) {
    return [board](const std::string& s) { return screen_board(s) == board; };
}

RunResult run_tilemind(std::vector<std::string> args) {
    return run_process(
        TILEMIND_BINARY,
        {.args = std::move(args), .stdin_file = "/dev/null", .set_env = test_locale});
}

// The last grid that the program's text writes.
Board last_grid(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    static const std::regex grid_line(" *\\d+ +\\d+ +\\d+ +\\d+");
    for (std::size_t i = lines.size(); i >= 4; --i) {
        if (std::regex_match(lines[i - 1], grid_line)) {
            std::string cells;
            for (std::size_t k = i - 4; k < i; ++k) cells += lines[k] + " ";
            return parse_board(cells).board;
        }
    }
    return 0;
}

struct Figures {
    std::string rating, tried, hits;
};

// The figures of `analyse`'s report lines, in move order, and its best move's line.
std::vector<Figures> analyse_figures(const std::string& text, std::string& best) {
    static const std::regex line(
        "Move (\\d): result ([0-9.]+): eval (\\d+) moves\\. \\((\\d+) Cache hits\\)in \\d+ ms");
    std::vector<Figures> figures;
    for (std::sregex_iterator m(text.begin(), text.end(), line), end; m != end; ++m) {
        figures.push_back({(*m)[2], (*m)[3], (*m)[4]});
    }
    const std::size_t b = text.find("Best move: ");
    best = b == std::string::npos ? "" : text.substr(b, text.find('\r', b) - b);
    return figures;
}

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("tilemind-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::string file_text(const std::string& path) {
    std::string text;
    EXPECT_EQ(read_file(path, text), 0) << path;
    return text;
}

struct TerminalPlay : testing::Test {
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
    void SetUp() override {
        ASSERT_FALSE(tmux_path().empty()) << "no tmux: scripts/setup.sh test installs it";
    }
};

// The fields of /proc/PID/stat after the command's name: the state, then the parent.
std::vector<std::string> process_stat(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::vector<std::string> fields;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return fields;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

// A child of the process, or 0.
int child_of(int pid) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> f = process_stat(std::stoi(name));
        if (f.size() > 1 && f[1] == std::to_string(pid)) return std::stoi(name);
    }
    return 0;
}

// Whether the process runs: it exists and has not ended (a zombie that no one reaps has).
bool running(int pid) {
    const std::vector<std::string> f = process_stat(pid);
    return !f.empty() && f[0] != "Z";
}

// The pane's exit code line, once the game has ended.
std::string exit_line(const Terminal& t) {
    const std::string s = t.wait_for_text("exit code ");
    const std::size_t at = s.find("exit code ");
    return at == std::string::npos ? "" : s.substr(at, s.find('\n', at) - at);
}

TEST_F(TerminalPlay, HintMoveTakeBackAndTheEngineAsAnalyseAndTheStandardGameHaveThem) {
    const std::string record = temp_path("hint.jsonl");
    std::filesystem::remove(record);
    Terminal t(game_command({"--record", record}));
    ASSERT_TRUE(t.started());
    const Board opening = 0x10002;
    const std::string first = t.wait_for(shows_board(opening));
    EXPECT_NE(first.find("turn 1 "), std::string::npos) << first;

    // The hint: the same figures as analyse gives for the opening Board, and its best move.
    std::string best;
    const std::vector<Figures> want =
        analyse_figures(run_tilemind({"analyse", "0x10002"}).out, best);
    ASSERT_EQ(want.size(), 4u);
    ASSERT_EQ(best, "Best move: right");
    t.keys({"h"});
    const std::string hint = t.wait_for_text("Best move: ");
    for (MoveCode move = 0; move < 4; ++move) {
        const Figures& f = want[static_cast<std::size_t>(move)];
        const std::regex row(std::string(move_name(move)) + " +" +
                             std::regex_replace(f.rating, std::regex("\\."), "\\.") + " +" +
                             f.tried + " +" + f.hits + " +\\d+");
        EXPECT_TRUE(std::regex_search(hint, row)) << move_name(move) << "\n" << hint;
    }
    EXPECT_NE(hint.find(best), std::string::npos) << hint;

    // The best move's arrow gives the standard game's second Board, and u the first again.
    const Board second = last_grid(run_tilemind({"--turns", "1", "--no-wait"}).out);
    ASSERT_NE(second, 0u);
    t.keys({"Right"});
    EXPECT_NE(t.wait_for(shows_board(second)).find("turn 2 "), std::string::npos);
    t.keys({"u"});
    EXPECT_NE(t.wait_for(shows_board(opening)).find("turn 1 "), std::string::npos);
    // Up changes nothing at the opening: refused, not played.
    t.keys({"Up"});
    const std::string refused = t.wait_for_text("changes nothing");
    EXPECT_EQ(screen_board(refused), opening);

    // d (right) with the hint still there, then the engine's move, then quit.
    t.keys({"d"});
    t.wait_for(shows_board(second));
    t.keys({"e"});
    t.wait_for_text("turn 3 ");
    t.keys({"q"});
    EXPECT_EQ(exit_line(t), "exit code 0");

    const RecordRead r = read_record(file_text(record));
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(r.record->seed, 0u);
    ASSERT_EQ(r.record->turns.size(), 2u);
    const RecordTurn& person = r.record->turns[0];
    EXPECT_EQ(person.by, Chooser::person);
    EXPECT_EQ(person.move, move_right);
    ASSERT_TRUE(person.ratings);
    EXPECT_EQ(person.ratings->at(move_down).moves_tried, std::stoi(want[move_down].tried));
    EXPECT_EQ(person.ratings->at(move_right).cache_hits, std::stoi(want[move_right].hits));
    const RecordTurn& engine = r.record->turns[1];
    EXPECT_EQ(engine.by, Chooser::engine);
    ASSERT_TRUE(engine.ratings);
    EXPECT_EQ(engine.move, best_move(*engine.ratings));
    EXPECT_EQ(engine.before.board, second);
    EXPECT_FALSE(r.record->stopped);
    // Written by the game itself: LF line ends.
    EXPECT_EQ(file_text(record).find('\r'), std::string::npos);
    // And a review reads it: the person's move and the engine's, the engine's its best.
    const RunResult review = run_tilemind({"review", "--json", record});
    EXPECT_EQ(review.exit_code, 0) << review.err;
    EXPECT_NE(review.out.find("{\"turn\":1,\"move\":\"right\",\"by\":\"person\","),
              std::string::npos)
        << review.out;
    EXPECT_NE(review.out.find("{\"turn\":2,"), std::string::npos) << review.out;
    EXPECT_NE(review.out.find("\"summary\":{\"seed\":0,\"turns\":2,"), std::string::npos)
        << review.out;
    std::filesystem::remove(record);
}

// The turn that the screen shows, or 0.
int screen_turn(const std::string& screen) {
    std::smatch m;
    return std::regex_search(screen, m, std::regex(" turn (\\d+) ")) ? std::stoi(m[1]) : 0;
}

// Space lets the engine play on until a key stops it: the game then stays where the screen says,
// and each of its moves is the engine's, with the ratings it chose by.
TEST_F(TerminalPlay, TheEnginePlaysOnUntilAKeyStopsIt) {
    const std::string record = temp_path("on.jsonl");
    std::filesystem::remove(record);
    Terminal t(game_command({"--record", record}));
    ASSERT_TRUE(t.started());
    t.wait_for(shows_board(0x10002));
    // Without a wait between the engine's moves: one that went on after the key would show.
    t.keys({"+", "+", "+", "+", "+", "+", "Space"});
    t.wait_for([](const std::string& s) { return screen_turn(s) >= 4; });
    t.keys({"x"});
    const int turn = screen_turn(t.wait_for_text("Stopped."));
    t.keys({"q"});
    EXPECT_EQ(exit_line(t), "exit code 0");
    const RecordRead r = read_record(file_text(record));
    ASSERT_TRUE(r.record) << r.error;
    ASSERT_EQ(r.record->turns.size(), static_cast<std::size_t>(turn - 1));
    for (const RecordTurn& played : r.record->turns) {
        EXPECT_EQ(played.by, Chooser::engine);
        ASSERT_TRUE(played.ratings);
        EXPECT_EQ(played.move, best_move(*played.ratings));
    }
    std::filesystem::remove(record);
}

// A record of the program's own game, stopped after 3 turns and with a line cut short after it,
// continues at turn 4: the cut line and the result taken back, the new turn appended.
TEST_F(TerminalPlay, ARecordGivenContinuesTheGame) {
    const std::string record = temp_path("continue.jsonl");
    const RunResult trace = run_tilemind({"--json", "--turns", "3", "--no-wait"});
    ASSERT_EQ(trace.exit_code, 0);
    {
        std::ofstream out(record, std::ios::binary);
        out << trace.out << "{\"turn\":4,\"sco";
    }
    const RecordRead before = read_record(file_text(record));
    ASSERT_TRUE(before.record) << before.error;
    Terminal t(game_command({"--record", record}));
    ASSERT_TRUE(t.started());
    const std::string s = t.wait_for(shows_board(before.record->last.board));
    EXPECT_NE(s.find("turn 4 "), std::string::npos) << s;
    EXPECT_NE(s.find("3 moves played"), std::string::npos) << s;
    t.keys({"e"});
    t.wait_for_text("turn 5 ");
    t.keys({"q"});
    EXPECT_EQ(exit_line(t), "exit code 0");
    const RecordRead r = read_record(file_text(record));
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.warning, "");
    ASSERT_EQ(r.record->turns.size(), 4u);
    EXPECT_EQ(r.record->turns[3].by, Chooser::engine);
    EXPECT_FALSE(r.record->stopped);
    std::filesystem::remove(record);
}

// Ctrl+C and SIGTERM end the game with the terminal given back and the record whole; so do a
// crash (SIGSEGV: the system's own end after the terminal is given back) and a terminal that goes
// away (the tmux server killed: SIGHUP), with the engine playing on.
TEST_F(TerminalPlay, SignalsAndAClosedTerminalLeaveTheRecordWholeAndTheTerminalUsable) {
    struct Way {
        std::string name;
        int signal;     // sent to the game's process, 0 for none
        int exit_code;  // as the pane's shell tells it, 0 for a pane that goes away
    };
    for (const Way& way : {Way{"C-c", 0, 130}, Way{"SIGTERM", SIGTERM, 143},
                           Way{"SIGSEGV", SIGSEGV, 128 + SIGSEGV}, Way{"kill-server", 0, 0}}) {
        SCOPED_TRACE(way.name);
        const std::string record = temp_path("signal.jsonl");
        std::filesystem::remove(record);
        const bool gone = way.name == "kill-server";
        // No core file left behind by the crash.
        Terminal t(gone ? "exec env LC_ALL=C.UTF-8 " + quoted(TILEMIND_BINARY) + " play --record " +
                              quoted(record)
                        : "ulimit -c 0; " + game_command({"--record", record}));
        ASSERT_TRUE(t.started());
        t.wait_for(shows_board(0x10002));
        const int pid = t.pane_pid();
        t.keys({"+", "+", "+", "Space"});
        t.wait_for_text("turn 6 ");
        if (way.name == "C-c") {
            t.keys({"C-c"});
        } else if (way.signal != 0) {
            // The game's own process: the child of the pane's shell.
            const int game = child_of(pid);
            ASSERT_GT(game, 0);
            ::kill(game, way.signal);
        } else {
            t.kill_server();
        }
        if (gone) {
            // The pane's process was the game itself: wait for it to end.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (running(pid) && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_FALSE(running(pid)) << "the game did not end";
        } else {
            EXPECT_EQ(exit_line(t), "exit code " + std::to_string(way.exit_code));
            // The terminal's modes as they were: lines edited, keys echoed, the cursor shown.
            const std::string s = t.wait_for_text("icanon");
            EXPECT_TRUE(std::regex_search(s, std::regex("(^|\\s)icanon\\b"))) << s;
            EXPECT_TRUE(std::regex_search(s, std::regex("(^|\\s)echo\\b"))) << s;
            EXPECT_EQ(s.find("tilemind  seed"), std::string::npos) << "the game's screen stayed";
        }
        const RecordRead r = read_record(file_text(record));
        ASSERT_TRUE(r.record) << r.error;
        EXPECT_EQ(r.warning, "");
        EXPECT_GE(r.record->turns.size(), 5u);
        for (const RecordTurn& turn : r.record->turns) EXPECT_EQ(turn.by, Chooser::engine);
        std::filesystem::remove(record);
    }
}

// A record that can no longer be written (here past the file-size limit) ends the game with the
// I/O error report and exit code 1, the terminal given back and the record whole up to the move
// before.
TEST_F(TerminalPlay, ARecordThatCannotBeWrittenIsTheReportWithTheTerminalGivenBack) {
    const std::string record = temp_path("limit.jsonl");
    std::filesystem::remove(record);
    // One block (512 or 1024 bytes, by the shell): the start line and a move without ratings,
    // not three more with them.
    Terminal t("ulimit -f 1; " + game_command({"--record", record}));
    ASSERT_TRUE(t.started());
    t.wait_for(shows_board(0x10002));
    t.keys({"Right"});
    t.wait_for_text("turn 2 ");
    t.keys({"+", "+", "+", "Space"});
    EXPECT_EQ(exit_line(t), "exit code 1");
    const std::string s = t.wait_for_text("icanon");
    EXPECT_NE(s.find("Exception IOError in module tilemind"), std::string::npos) << s;
    EXPECT_TRUE(std::regex_search(s, std::regex("(^|\\s)icanon\\b"))) << s;
    EXPECT_EQ(s.find("tilemind  seed"), std::string::npos) << "the game's screen stayed";
    const RecordRead r = read_record(file_text(record));
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.warning, "");
    EXPECT_GE(r.record->turns.size(), 1u);
    EXPECT_LT(r.record->turns.size(), 4u);
    std::filesystem::remove(record);
}

TEST_F(TerminalPlay, AWindowTooSmallSaysSoAndTheGameIsDrawnOnceItIsLargeEnough) {
    Terminal t(game_command({}), 60, 20);
    ASSERT_TRUE(t.started());
    const std::string s = t.wait_for_text("the game needs 80x24");
    EXPECT_NE(s.find("The window is 60x20"), std::string::npos) << s;
    t.tmux({"resize-window", "-t", "0", "-x", "100", "-y", "40"});
    const std::string drawn = t.wait_for(shows_board(0x10002));
    EXPECT_NE(drawn.find("No record"), std::string::npos) << drawn;
    t.keys({"q"});
    EXPECT_EQ(exit_line(t), "exit code 0");
}

// Without a terminal, or with a record that does not read, the game does not start: one line on
// standard error, exit code 2, nothing written.
TEST_F(TerminalPlay, NoTerminalOrABadRecordIsOneLineAndExitCodeTwo) {
    const std::string record = temp_path("bad.jsonl");
    std::filesystem::remove(record);
    const std::string no_terminal = "tilemind: play needs a terminal (standard input and output)\n";
    for (const bool stdout_terminal : {false, true}) {
        const RunResult r = run_process(TILEMIND_BINARY, {.args = {"play", "--record", record},
                                                          .stdout_terminal = stdout_terminal});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err, no_terminal);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(record)) << "a record of a game never played";
    }

    // Turn 2's Board altered: the reader's error names the line and the turn.
    std::string text = run_tilemind({"--json", "--turns", "3", "--no-wait"}).out;
    const std::size_t turn2 = text.find("{\"turn\":2");
    const std::size_t board = text.find("\"board\":\"0x", turn2) + 11;
    text[board] = text[board] == '1' ? '2' : '1';
    {
        std::ofstream out(record, std::ios::binary);
        out << text;
    }
    const RunResult bad = run_tilemind({"play", "--record", record});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_TRUE(bad.err.starts_with("tilemind: play: " + record + ": line 3: turn 2: the Board is"))
        << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);

    // --seed of another game than the record's.
    {
        std::ofstream out(record, std::ios::binary);
        out << record_start_json(4) << "\n";
    }
    const RunResult other = run_tilemind({"play", "--seed", "5", "--record", record});
    EXPECT_EQ(other.exit_code, 2);
    EXPECT_EQ(other.err, "tilemind: play: " + record + " is a game of seed 4, not of --seed 5\n");
    EXPECT_EQ(file_text(record), record_start_json(4) + "\n");

    const RunResult device = run_tilemind({"play", "--record", "/dev/zero"});
    EXPECT_EQ(device.exit_code, 2);
    EXPECT_EQ(device.err, "tilemind: play: /dev/zero: not a regular file\n");

    const RunResult usage = run_tilemind({"play", "--turns", "3"});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_EQ(usage.err, "tilemind: --turns is an option of the game, not of play\n");
    std::filesystem::remove(record);
}

}  // namespace
