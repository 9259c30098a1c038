#!/usr/bin/env bash
# Installs what tilemind needs, and nothing that is already there:
#   scripts/setup.sh play    the compiler, CMake, Ninja and what the program links (CLI11, ncurses)
#   scripts/setup.sh web     Emscripten (the WebAssembly build, run under node) and Chromium (the
#                            web page's tests in a headless browser)
#   scripts/setup.sh test    all of these, and what the tests, benchmarks and cross checks need
# Everything it prints goes to standard error, so that a script's standard output stays its own.
set -euo pipefail
exec 1>&2

set_name=${1:-test}
case "$set_name" in
play | web | test) ;;
*)
    echo "usage: scripts/setup.sh [play|web|test]" >&2
    exit 2
    ;;
esac

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v g++ >/dev/null 2>&1 || need+=(g++)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# The terminal game draws with ncurses.
[ -f /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)

if [ "$set_name" = web ] || [ "$set_name" = test ]; then
    # Debian's Emscripten brings its own clang, node and a prebuilt library cache.
    command -v em++ >/dev/null 2>&1 || need+=(emscripten)
    command -v chromium >/dev/null 2>&1 || need+=(chromium)
fi

if [ "$set_name" = test ]; then
    command -v clang++ >/dev/null 2>&1 || need+=(clang)
    # The cross builds and the emulators that run them.
    for arch in aarch64 riscv64 s390x; do
        command -v $arch-linux-gnu-g++ >/dev/null 2>&1 || need+=(g++-$arch-linux-gnu)
    done
    command -v qemu-s390x >/dev/null 2>&1 || need+=(qemu-user)
    [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
    [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
    # The search benchmark also measures the cache against Abseil's flat_hash_map.
    [ -f /usr/include/absl/container/flat_hash_map.h ] || need+=(libabsl-dev)
    # The locale tests build a German locale from its source with localedef.
    [ -f /usr/share/i18n/locales/de_DE ] || need+=(locales)
    # The chart tests parse the picture, render it and read the rendered pixels.
    command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
    command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
    command -v pngtopnm >/dev/null 2>&1 || need+=(netpbm)
    # The study across machines is checked on a one-node Slurm cluster started by the check.
    command -v slurmctld >/dev/null 2>&1 || need+=(slurm-wlm)
    command -v munged >/dev/null 2>&1 || need+=(munge)
    # The terminal game's tests play it in a terminal of tmux.
    command -v tmux >/dev/null 2>&1 || need+=(tmux)
    # The web page's tests install their browser driver (puppeteer-core) with npm.
    command -v npm >/dev/null 2>&1 || need+=(npm)
fi

if [ ${#need[@]} -gt 0 ]; then
    echo "setup ($set_name): installing ${need[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
