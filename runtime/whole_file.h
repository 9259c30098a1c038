// A file written whole or not at all: a temporary file beside it, renamed into place when
// complete. It is opened before the work that makes its text, so that a bad path shows first.
#pragma once

#include <string>
#include <string_view>

// A file open for its text. One at a time: the open one is what an interruption removes.
struct WholeFile {
    std::string path;       // as given, for the report
    std::string target;     // the file that the temporary file replaces, links followed
    std::string temporary;  // ".NAME.XXXXXX" beside the target; empty when written directly
    int fd = -1;
};

// Opens the file at `path`. A regular file, or one that does not exist yet, gets a temporary
// file in its folder (0666 less the umask for a new file, the old file's permission bits for a
// replaced one), which Ctrl+C, SIGTERM, SIGHUP or the unhandled-error report removes until the
// commit. Anything else is written directly: a FIFO, a terminal, /dev/stdout, or the file that
// standard output or standard error writes already, through their own descriptor and after
// their bytes. A failure is the I/O error report naming the path.
WholeFile open_whole_file(const std::string& path);

// Writes the text; a temporary file is then synced and renamed over the target. On a failure
// the temporary file is removed, the old file stays as it was, and the I/O error report names
// the path.
void commit_whole_file(WholeFile& file, std::string_view text);

// Gives the file up unwritten, as a run that fails before its text is made does: a temporary
// file is removed and the old file stays as it was.
void discard_whole_file(WholeFile& file);
