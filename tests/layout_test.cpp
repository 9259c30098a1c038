// The folders stand in one line, every include pointing down: runtime, board, search, game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

const std::map<std::string, int> layer = {{"runtime", 0}, {"board", 1}, {"search", 2}, {"game", 3}};

// The folder of a line's `#include "folder/file"`, or "" for any other line.
std::string included_folder(const std::string& line) {
    const std::string directive = "#include \"";
    if (!line.starts_with(directive)) return "";
    const std::size_t slash = line.find('/', directive.size());
    const std::size_t quote = line.find('"', directive.size());
    if (slash == std::string::npos || slash > quote) return "";
    return line.substr(directive.size(), slash - directive.size());
}

TEST(Layout, EveryIncludeOfTheProgramPointsDownOrSideways) {
    const std::filesystem::path root = TILEMIND_SOURCE_DIR;
    int files = 0;
    for (const auto& [folder, level] : layer) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const std::string folder_of = included_folder(line);
                if (folder_of.empty()) continue;
                const auto target = layer.find(folder_of);
                ASSERT_NE(target, layer.end()) << entry.path() << ":" << n << ": " << line;
                EXPECT_LE(target->second, level) << entry.path() << ":" << n << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 0);
}

// Inside the search the pool serves the chooser, never the other way round.
TEST(Layout, ThePoolDoesNotIncludeTheChooser) {
    const std::filesystem::path root = TILEMIND_SOURCE_DIR;
    for (const char* file : {"search/rating_scheduler.h", "search/rating_scheduler.cpp"}) {
        std::ifstream in(root / file);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("search/choose.h"), std::string::npos) << file;
    }
}

// The literal search is an oracle for the tests, not a part of the program.
TEST(Layout, TheProgramDoesNotContainTheLiteralSearch) {
    std::ifstream in(TILEMIND_BINARY, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("reference_rate_move"), std::string::npos);
    EXPECT_EQ(bytes.find("ReferenceState"), std::string::npos);
}

}  // namespace
