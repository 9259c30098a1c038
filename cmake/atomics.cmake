# Sets TILEMIND_NEEDS_LIBATOMIC when the program's atomics do not link without libatomic.
include(CheckCXXSourceCompiles)
set(atomics_probe [[
#include <atomic>
#include <cstdint>
std::atomic<bool> flag{false};
std::atomic<std::uint64_t> wide{0};
int main() { return flag.exchange(true) + static_cast<int>(wide.fetch_add(1)); }
]])
check_cxx_source_compiles("${atomics_probe}" TILEMIND_ATOMICS_LINK_ALONE)
if(NOT TILEMIND_ATOMICS_LINK_ALONE)
    set(CMAKE_REQUIRED_LIBRARIES atomic)
    check_cxx_source_compiles("${atomics_probe}" TILEMIND_ATOMICS_LINK_WITH_LIBATOMIC)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(NOT TILEMIND_ATOMICS_LINK_WITH_LIBATOMIC)
        message(FATAL_ERROR "std::atomic does not link, not even with libatomic")
    endif()
    set(TILEMIND_NEEDS_LIBATOMIC ON)
endif()
