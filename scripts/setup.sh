#!/usr/bin/env bash
# Installs what building and testing tilemind needs, and nothing that is already there.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v clang++ >/dev/null 2>&1 || need+=(clang)
# The aarch64 cross build and the emulator that runs it.
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || need+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null 2>&1 || need+=(qemu-user)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# The search benchmark also measures the cache against Abseil's flat_hash_map.
[ -f /usr/include/absl/container/flat_hash_map.h ] || need+=(libabsl-dev)
# The locale tests build a German locale from its source with localedef.
[ -f /usr/share/i18n/locales/de_DE ] || need+=(locales)
# The chart tests parse the picture, render it and read the rendered pixels.
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
command -v pngtopnm >/dev/null 2>&1 || need+=(netpbm)

if [ ${#need[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
