/*
 * Keeps a descriptor and a byte count in step: open takes the count from the file, append raises
 * it once the whole text is written, and truncate resets it. A failed append cuts the file back to
 * that count. Until an open succeeds, append and truncate return EBADF.
 */
#include "runtime/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

int AppendFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    // The old descriptor is closed only once the new file is open and measured, so a failed open
    // leaves the object on its previous file.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int AppendFile::append(std::string_view text) {
    if (fd_ < 0) return EBADF;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            // A line written in part is taken back, so that the file stays whole lines.
            [[maybe_unused]] const int undone = ::ftruncate(fd_, static_cast<off_t>(size_));
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    // Counted before the sync: if fsync fails, the error is returned but the text stays in the
    // file and in size_.
    size_ += text.size();
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int AppendFile::truncate(std::uint64_t bytes) {
    if (fd_ < 0) return EBADF;
    if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) return errno;
    size_ = bytes;
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int read_file(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // A failed open leaves the caller's text untouched; a failed read leaves the part read so far.
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}
