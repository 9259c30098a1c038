#include "runtime/fpu.h"

#include <signal.h>

#include <cstdint>

#include "runtime/failure.h"

namespace {

// x87 control word.
constexpr std::uint16_t x87_invalid_mask = 0x0001;
constexpr std::uint16_t x87_zero_divide_mask = 0x0004;
constexpr std::uint16_t x87_overflow_mask = 0x0008;
constexpr std::uint16_t x87_precision_rounding = 0x0F00;
constexpr std::uint16_t x87_precision_64 = 0x0300;  // rounding bits 0: to nearest

// MXCSR.
constexpr std::uint32_t sse_flags = 0x003F;
constexpr std::uint32_t sse_invalid_mask = 0x0080;
constexpr std::uint32_t sse_zero_divide_mask = 0x0200;
constexpr std::uint32_t sse_overflow_mask = 0x0400;
constexpr std::uint32_t sse_rounding = 0x6000;  // 0: to nearest

void on_fpu_trap(int, siginfo_t* info, void*) {
    const void* address = info->si_addr;
    switch (info->si_code) {
        case FPE_FLTINV:
            raise_unhandled(ErrorKind::invalid_operation, "Invalid floating point operation",
                            address);
        case FPE_FLTDIV:
            raise_unhandled(ErrorKind::division_by_zero, "Floating point division by zero",
                            address);
        case FPE_FLTOVF:
            raise_unhandled(ErrorKind::overflow, "Floating point overflow", address);
        case FPE_INTDIV:
            raise_unhandled(ErrorKind::integer_division_by_zero, "Division by zero", address);
        default:
            break;
    }
    if (info->si_code <= 0) {
        // Sent by a process, not raised by an instruction: the signal's own default action.
        ::signal(SIGFPE, SIG_DFL);
        ::raise(SIGFPE);
        return;
    }
    raise_unhandled(ErrorKind::floating_point_error, "Floating point error", address);
}

}  // namespace

void init_fpu() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    cw &= static_cast<std::uint16_t>(~x87_precision_rounding);
    cw |= x87_precision_64;
    cw &=
        static_cast<std::uint16_t>(~(x87_invalid_mask | x87_zero_divide_mask | x87_overflow_mask));
    // A flag left pending from earlier would trap at the next x87 instruction once unmasked.
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(cw));

    std::uint32_t csr;
    asm volatile("stmxcsr %0" : "=m"(csr));
    csr &= ~(sse_flags | sse_rounding);
    csr &= ~(sse_invalid_mask | sse_zero_divide_mask | sse_overflow_mask);
    asm volatile("ldmxcsr %0" : : "m"(csr));
}

void install_fpu_trap_report() {
    struct sigaction action {};
    action.sa_sigaction = on_fpu_trap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
}
