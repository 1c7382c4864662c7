#pragma once

// While one of these lives, subnormal inputs read as zero and subnormal
// results flush to zero, as in the processor's blocks (the framework's
// denormal guard): MXCSR's FTZ and DAZ bits on x86-64, FPCR's FZ bit on
// AArch64 (which covers both inputs and results, for scalar and vector code).
#if defined(__x86_64__)
#include <xmmintrin.h>
#elif ! defined(__aarch64__)
#error "subnormal flushing is set up for x86-64 and AArch64 only"
#endif

#include <cstdint>

namespace literal
{
class FlushSubnormals
{
public:
    FlushSubnormals() noexcept { write (saved | flushBits); }
    ~FlushSubnormals() { write (saved); }
    FlushSubnormals (const FlushSubnormals&) = delete;
    FlushSubnormals& operator= (const FlushSubnormals&) = delete;

private:
#if defined(__x86_64__)
    static constexpr std::uint64_t flushBits = 0x8040u;
    static std::uint64_t read() noexcept { return _mm_getcsr(); }
    static void write (std::uint64_t mode) noexcept { _mm_setcsr ((unsigned int) mode); }
#else
    static constexpr std::uint64_t flushBits = std::uint64_t { 1 } << 24;
    static std::uint64_t read() noexcept
    {
        std::uint64_t mode;
        asm volatile ("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    static void write (std::uint64_t mode) noexcept { asm volatile ("msr fpcr, %0" : : "r"(mode)); }
#endif
    const std::uint64_t saved = read();
};
} // namespace literal
