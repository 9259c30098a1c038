// Numbers written for files and scripts (the chart, the table of games, its JSON) are the same
// under a locale whose decimal separator is a comma.
#include "runtime/plain_number.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "show/chart.h"
#include "show/distribution_chart.h"
#include "study/tally.h"
#include "subprocess.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TILEMIND_LSAN 1
#endif

namespace {

TEST(PlainNumber, DigitsSignAndPoint) {
    EXPECT_EQ(plain_int(-9223372036854775807 - 1), "-9223372036854775808");
    EXPECT_EQ(plain_uint(18446744073709551615u), "18446744073709551615");
    EXPECT_EQ(plain_fixed(1234.5, 1), "1234.5");
    EXPECT_EQ(plain_fixed(0.125, 2), "0.12");  // the binary value is exactly a half: to even
    EXPECT_EQ(plain_fixed(2.675, 2), "2.67");  // the binary value lies below the half
    EXPECT_EQ(plain_fixed(-0.04, 1), "0.0");   // no sign on a zero
    EXPECT_EQ(plain_fixed(-1.25, 1), "-1.2");
    // A ratio's half goes away from zero, unlike the binary value's tie above.
    EXPECT_EQ(plain_ratio(100, 3), "33.3");
    EXPECT_EQ(plain_ratio(200, 3), "66.7");
    EXPECT_EQ(plain_ratio(5, 4), "1.3");
    EXPECT_EQ(plain_ratio(-5, 4), "-1.3");
    EXPECT_EQ(plain_ratio(-1, 40), "0.0");
}

// Everything that writes numbers, computed under the locale in force.
std::string all_numbers() {
    GameFigures game;
    game.seed = 9;
    game.final_score = 1234;
    game.highest_tile = 128;
    for (std::int32_t t = 1; t <= 30; ++t) {
        game.turns.push_back({t, 40 * t, t < 10 ? 64 : 128, 1000u * t, 3u * t});
    }
    const Tally tally =
        tally_games({{1, 101, 2048, 10, 1.25, 1000}, {2, 202, 4096, 20, 2.5, 3}}, 3.3);
    std::string text =
        chart_svg(game) +
        distribution_chart_svg({{1, 101, 2048, 10, 1.25, 1000}, {2, 206, 4096}}, 10) +
        game_line(GameResult{3, 5, 8, 2, 0.75, 9}, ".") +
        game_json(GameResult{3, 5, 8, 2, 0.75, 9}) + tally_json(tally);
    for (const std::string& line : tally_lines(tally, ".")) text += line;
    return text;
}

TEST(PlainNumber, TheSameUnderACommaLocale) {
    const std::string in_c = all_numbers();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tilemind-plain-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* localedef : {"/usr/bin/localedef", "/usr/sbin/localedef"}) {
        if (!std::filesystem::exists(localedef)) continue;
        run_process(localedef, {.args = {"-i", "de_DE", "-f", "UTF-8", dir / "de_DE.UTF-8"}});
        break;
    }
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", dir.c_str(), 1);
#ifdef TILEMIND_LSAN
    __lsan_disable();  // glibc keeps its copy of LOCPATH for good
#endif
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#ifdef TILEMIND_LSAN
    __lsan_enable();
#endif
    std::string under_de;
    char printed[16] = "";
    if (german) {
        std::snprintf(printed, sizeof printed, "%.1f", 0.5);
        under_de = all_numbers();
        std::setlocale(LC_ALL, saved.c_str());
    }
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!german) GTEST_SKIP() << "localedef could not make a German locale";
    ASSERT_STREQ(printed, "0,5");  // the locale was in force
    EXPECT_EQ(under_de, in_c);
}

}  // namespace
