#include "runtime/fpu.h"

#include <signal.h>

#include <cstdint>

#include "runtime/failure.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#elif !defined(__EMSCRIPTEN__)
#include <fenv.h>
#endif

namespace {

#if defined(__x86_64__)
// MXCSR. The x87 unit is left as it is: nothing of the program computes there.
constexpr std::uint32_t sse_flags = 0x003F;
constexpr std::uint32_t sse_trap_masks = 0x0080 | 0x0200 | 0x0400;  // invalid, zero, overflow
constexpr std::uint32_t sse_rounding = 0x6000;                      // 0: to nearest
#endif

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
#if defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() & ~(sse_flags | sse_rounding | sse_trap_masks));
#elif defined(__EMSCRIPTEN__)
    // WebAssembly always rounds to nearest, ties to even, and never traps: nothing to set.
#else
    // Every other CPU through <fenv.h>, so that a new one needs no branch of its own. Many do
    // not trap (most ARM cores, qemu-user); glibc then reports failure and they run untrapped,
    // which the program's own arithmetic never needs. RISC-V has no floating-point traps at all,
    // and its glibc says so at link time.
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
#if !defined(__riscv)
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
#endif
}

bool fpu_traps_enabled() {
#if defined(__x86_64__)
    return (_mm_getcsr() & sse_trap_masks) == 0;
#elif defined(__riscv) || defined(__EMSCRIPTEN__)
    return false;
#else
    const int wanted = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    return (fegetexcept() & wanted) == wanted;
#endif
}

void install_fpu_trap_report() {
    struct sigaction action {};
    action.sa_sigaction = on_fpu_trap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
}
