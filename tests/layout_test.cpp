// The folders stand in layers, every include pointing down or sideways within a folder:
// runtime, board, search, game; study and show beside each other above the game; app on top,
// and beside it web, the engine of the web page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

const std::map<std::string, int> layer = {{"runtime", 0}, {"board", 1}, {"search", 2}, {"game", 3},
                                          {"study", 4},   {"show", 4},  {"app", 5},    {"web", 5}};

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
                // Within a layer only the folder itself: study and show know nothing of each other.
                if (target->second == level) {
                    EXPECT_EQ(folder_of, folder) << entry.path() << ":" << n << ": " << line;
                }
                EXPECT_LE(target->second, level) << entry.path() << ":" << n << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 0);
}

// Every folder of sources has its place in the layers: a new one must be given its place.
TEST(Layout, EveryFolderOfSourcesHasALayer) {
    const std::filesystem::path root = TILEMIND_SOURCE_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name == "build" || name == "tests" || name == "bench")
            continue;
        bool has_sources = false;
        for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
            const auto ext = file.path().extension();
            has_sources = has_sources || ext == ".cpp" || ext == ".h";
        }
        if (has_sources) {
            EXPECT_TRUE(layer.contains(name)) << name << "/ has no layer";
        }
    }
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
