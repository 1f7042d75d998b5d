#pragma once

namespace quenvar
{
// What the processor running the program offers beyond the x86-64 baseline
// the binary is built for. The voice's hottest loops written with AVX2
// intrinsics have a second version and choose it here, so the same binary
// runs on any x86-64; a plain loop the compiler vectorises by itself gets
// its versions from `target_clones` instead.
struct VectorUnits
{
    // AVX2 and fused multiply-adds, read once while the program loads.
    // Inlined: every run of every voice asks a few times.
    static bool haveAvx2() noexcept { return avx2Available; }

private:
    static const bool avx2Available;
};
} // namespace quenvar
