#pragma once
// Which vector instructions the processor offers, for the loops compiled once plain and once
// for AVX (or AVX-512). The library is compiled without contraction into fused multiply-adds
// (AVX-512 brings them), so every form of a loop rounds alike.

inline bool CpuHasAvx() { return __builtin_cpu_supports("avx"); }
inline bool CpuHasAvx512() { return __builtin_cpu_supports("avx512f"); }
