// Helpers for comparing traces of the program: the milliseconds, which differ from run to run,
// masked.
#pragma once

#include <regex>
#include <string>

// Every " N ms" at the end of a report line becomes " # ms".
inline std::string mask_milliseconds(const std::string& text) {
    static const std::string tail = " ms\r\n";
    std::string out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(tail, at)) != std::string::npos;
         at = end + tail.size()) {
        std::size_t digits = end;
        while (digits > at && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
        out.append(text, at, digits - at);
        out += '#';
        out += tail;
    }
    out.append(text, at);
    return out;
}

// Every "ms":N of a JSON line becomes "ms":#.
inline std::string mask_json_milliseconds(const std::string& text) {
    static const std::string key = "\"ms\":";
    std::string out;
    std::size_t at = 0;
    for (std::size_t k; (k = text.find(key, at)) != std::string::npos;) {
        std::size_t end = k + key.size();
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        out.append(text, at, k + key.size() - at);
        out += '#';
        at = end;
    }
    out.append(text, at);
    return out;
}

// The wall-clock figures: a game line's seconds, the table's speeds and wall time.
inline std::string mask_times(const std::string& text) {
    // The seconds are right-aligned: their padding goes with them.
    static const std::regex game_seconds("(\r\n +\\d+ +-?\\d+ +\\d+ +\\d+) +\\d+\\.\\d\\d(?=\r\n)");
    static const std::regex speeds(
        "((?:turns per second|moves tried per second|wall time) +)[0-9.]+");
    static const std::regex json_times(
        "(\"(?:seconds|wall_seconds|turns_per_second|moves_tried_per_second)\":)[0-9.]+");
    std::string out = std::regex_replace(text, game_seconds, "$1 #");
    out = std::regex_replace(out, speeds, "$1#");
    return std::regex_replace(out, json_times, "$1#");
}
