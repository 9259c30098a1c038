#include "runtime/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/failure.h"

namespace {

// The temporary file not yet renamed into place, held where a signal handler can read it.
char unfinished_path[PATH_MAX];
// An int: an atomic of one byte is not lock-free on every CPU (riscv64).
std::atomic<int> unfinished{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// Safe in a signal handler.
void discard_unfinished() {
    if (unfinished.exchange(0) != 0) ::unlink(unfinished_path);
}

extern "C" void on_interruption(int signal) {
    discard_unfinished();
    // The usual end of the signal, once this handler returns and unblocks it.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Only where the signal would end the process anyway: one ignored, or caught by the program,
// stays so.
void catch_interruptions() {
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = on_interruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(s, &action, nullptr);
    }
}

[[noreturn]] void fail(const WholeFile& file, int code) {
    discard_unfinished();
    raise_io_error(code, file.path);
}

// Keeps descriptors 0 to 2 for what they are: a file opened while one of them is closed must not
// become the program's standard output.
int above_standard(const WholeFile& file, int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int code = errno;
    ::close(fd);
    if (moved < 0) fail(file, code);
    return moved;
}

// The descriptor of standard output or standard error when it writes this very file.
int standard_writer_of(const struct stat& target) {
    for (const int fd : {1, 2}) {
        struct stat s {};
        if (::fstat(fd, &s) == 0 && s.st_dev == target.st_dev && s.st_ino == target.st_ino) {
            return fd;
        }
    }
    return -1;
}

// Six letters and digits for the temporary name: different from run to run and try to try;
// O_EXCL, not they, keeps two runs apart.
void fill_suffix(char* at, std::uint64_t seed) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 6; ++i, z /= 62) at[i] = digits[z % 62];
}

// Creates ".NAME.XXXXXX" in the target's folder, with the mode the kernel gives a new file.
int create_temporary(WholeFile& file) {
    const std::size_t slash = file.target.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    if (name_at == file.target.size()) fail(file, EISDIR);
    file.temporary = file.target.substr(0, name_at) + "." + file.target.substr(name_at) + ".XXXXXX";
    if (file.temporary.size() >= sizeof unfinished_path) fail(file, ENAMETOOLONG);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t seed = (std::uint64_t{static_cast<std::uint32_t>(::getpid())} << 32) ^
                               static_cast<std::uint64_t>(now.tv_sec) * 1000000000u ^
                               static_cast<std::uint64_t>(now.tv_nsec);
    for (std::uint64_t attempt = 0;; ++attempt) {
        fill_suffix(&file.temporary[file.temporary.size() - 6], seed + attempt);
        const int fd =
            ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::memcpy(unfinished_path, file.temporary.c_str(), file.temporary.size() + 1);
            unfinished.store(1);
            return fd;
        }
        if (errno != EEXIST || attempt == 100) fail(file, errno);
    }
}

int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The rename made lasting as well. A folder that cannot be synced still holds the file.
void sync_folder(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

WholeFile open_whole_file(const std::string& path) {
    WholeFile file;
    file.path = path;
    file.target = path;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) fail(file, errno);
    if (exists) {
        // Replaced through a temporary file, it would keep the trace in the old file only.
        if (const int writer = standard_writer_of(st); writer >= 0) {
            const int fd = ::fcntl(writer, F_DUPFD_CLOEXEC, 3);
            if (fd < 0) fail(file, errno);
            file.fd = fd;
            return file;
        }
        if (!S_ISREG(st.st_mode)) {
            file.fd = above_standard(file, ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
            if (file.fd < 0) fail(file, errno);
            return file;
        }
        // A link stays a link to the new file; a read-only file is not replaced.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            file.target = real;
            std::free(real);
        }
        if (::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0) fail(file, errno);
    }
    catch_interruptions();
    set_failure_cleanup(discard_unfinished);
    file.fd = above_standard(file, create_temporary(file));
    if (exists && ::fchmod(file.fd, st.st_mode & 0777) != 0) fail(file, errno);
    return file;
}

void commit_whole_file(WholeFile& file, std::string_view text) {
    int code = write_all(file.fd, text);
    if (code == 0 && !file.temporary.empty() && ::fsync(file.fd) != 0) code = errno;
    // After close, EINTR means closed.
    if (::close(file.fd) != 0 && errno != EINTR && code == 0) code = errno;
    file.fd = -1;
    if (file.temporary.empty()) {
        if (code != 0) raise_io_error(code, file.path);
        return;
    }
    if (code == 0 && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) code = errno;
    if (code != 0) fail(file, code);
    unfinished.store(0);
    sync_folder(file.target);
}

void discard_whole_file(WholeFile& file) {
    if (file.fd < 0) return;
    ::close(file.fd);
    file.fd = -1;
    if (!file.temporary.empty()) discard_unfinished();
}
