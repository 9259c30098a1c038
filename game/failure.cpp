/*
 * Ends the process with a report on standard error, after flushing the output buffered so far. An
 * I/O error number is first turned into a message and then takes the same path as the other kinds.
 */
#include "game/failure.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/console.h"

namespace {

const char* kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::io_error: return "EInOutError";
        case ErrorKind::out_of_memory: return "EOutOfMemory";
        case ErrorKind::invalid_operation: return "EInvalidOp";
        case ErrorKind::division_by_zero: return "EZeroDivide";
        case ErrorKind::overflow: return "EOverflow";
    }
    return "Exception";
}

}  // namespace

void raise_unhandled(ErrorKind kind, std::string_view message, const void* address) {
    flush_output_quietly();
    char head[256];
    std::snprintf(head, sizeof head, "Exception %s in module %s at %p.\n", kind_name(kind),
                  program_invocation_short_name, address);
    std::string text = head;
    text += message;
    // The empty test comes first because back() needs at least one character.
    if (message.empty() || message.back() != '.') text += '.';
    text += '\n';
    [[maybe_unused]] const ssize_t n = ::write(2, text.data(), text.size());
    // _Exit runs no atexit handlers or static destructors, hence the explicit flush at the start.
    std::_Exit(1);
}

std::string io_error_message(int code) {
    switch (code) {
        case ENOENT: return "The specified file was not found";
        case EMFILE: return "Too many open files";
        case EACCES: return "File access denied";
        case ENOSPC: return "Disk full";
        default: return "I/O error " + std::to_string(code);
    }
}

void raise_io_error(int code) {
    // The return address makes the report point at the caller of this function.
    raise_unhandled(ErrorKind::io_error, io_error_message(code), __builtin_return_address(0));
}
