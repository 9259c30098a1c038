// A file written whole or not at all: the old file whole until the commit, its mode and its
// links kept, and a failure the I/O error report naming the path.
#include "runtime/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "temp_folder.h"

namespace {

class WholeFileTest : public TempFolderTest {
  protected:
    static mode_t mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
};

TEST_F(WholeFileTest, HoldsExactlyTheTextAndReplacesAnOlderFileKeepingItsModeAndLinks) {
    const std::string path = dir_ / "chart.svg";
    std::ofstream(path) << std::string(5000, 'x');
    ::chmod(path.c_str(), 0640);

    WholeFile file = open_whole_file(path);
    // Until the commit, the old file is whole beside the temporary file.
    EXPECT_EQ(read(path), std::string(5000, 'x'));
    const std::set<std::string> open_names = names();
    ASSERT_EQ(open_names.size(), 2u);
    const std::string temporary = *open_names.begin();
    EXPECT_TRUE(temporary.starts_with(".chart.svg.")) << temporary;
    EXPECT_EQ(temporary.size(), std::string(".chart.svg.XXXXXX").size()) << temporary;
    commit_whole_file(file, "<svg/>\n");
    EXPECT_EQ(read(path), "<svg/>\n");
    EXPECT_EQ(mode(path), 0640u);
    EXPECT_EQ(names(), std::set<std::string>{"chart.svg"});

    // A new file gets what the umask leaves of 0666.
    const mode_t mask = ::umask(022);
    const std::string fresh = dir_ / "fresh.svg";
    WholeFile fresh_file = open_whole_file(fresh);
    commit_whole_file(fresh_file, "<svg/>\n");
    ::umask(mask);
    EXPECT_EQ(mode(fresh), 0644u);

    // Through a link, the file it names is replaced and the link stays.
    const std::string link = dir_ / "link.svg";
    std::filesystem::create_symlink("chart.svg", link);
    WholeFile linked = open_whole_file(link);
    commit_whole_file(linked, "<svg>new</svg>\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read(path), "<svg>new</svg>\n");
    EXPECT_EQ(names(), (std::set<std::string>{"chart.svg", "fresh.svg", "link.svg"}));
}

TEST(WholeFile, AFailedOpenOrWriteIsTheIoErrorReportNamingThePath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(open_whole_file("/nonexistent-dir/chart.svg"), testing::ExitedWithCode(1),
                "Exception IOError in module .*\nThe specified file was not found writing "
                "/nonexistent-dir/chart\\.svg\\.\n");
    EXPECT_EXIT(
        {
            WholeFile file = open_whole_file("/dev/full");
            commit_whole_file(file, "<svg/>");
        },
        testing::ExitedWithCode(1), "\nDisk full writing /dev/full\\.\n");
    EXPECT_EXIT(open_whole_file("/"), testing::ExitedWithCode(1), "\nI/O error 21 writing /\\.\n");
}

}  // namespace
