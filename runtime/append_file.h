// A file of lines that is kept as it grows: each line written whole and synced to the disk
// before the next, so that a run ended at any moment leaves every line before the last intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class AppendFile {
  public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Opens the file for appending, created (0666 less the umask) when missing. Returns 0 or the
    // system's error number.
    int open(const std::string& path);

    // Appends the text (its lines with their line ends) and syncs it. Returns 0 or the error.
    int append(std::string_view text);

    // Cuts the file back to its first `bytes` bytes and syncs it: a move taken back.
    int truncate(std::uint64_t bytes);

    std::uint64_t size() const { return size_; }
    bool is_open() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the whole file into `text`. Returns 0 or the system's error number.
int read_file(const std::string& path, std::string& text);
