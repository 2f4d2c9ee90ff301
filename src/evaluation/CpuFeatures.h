#pragma once
// Which vector instructions the processor offers, for the loops compiled once plain and once
// for AVX. AVX brings no fused multiply-add of its own, so both forms of a loop round alike.

inline bool CpuHasAvx() { return __builtin_cpu_supports("avx"); }
