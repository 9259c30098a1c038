#include "game/fpu.h"

#include <cstdint>

void init_fpu() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    cw &= ~0x0F00;  // precision control and rounding control bits
    cw |= 0x0300;   // precision: 64-bit significand; rounding: to nearest
    asm volatile("fldcw %0" : : "m"(cw));
}
