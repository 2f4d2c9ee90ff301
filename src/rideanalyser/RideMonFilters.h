#pragma once
// The ride monitor's evaluation filters: the same sixteen second-order sections and chains
// as the ride-quality evaluation ("f1t", "f10t", "iso_z" Wk, "iso_xy" Wd, "iso_cb" Wm,
// "iso_ha" Wh), designed once per sample rate and run over whole arrays. One design serves
// both, so the monitor's figures and the ride view's agree.
#include "evaluation/IsoFilterSet.h"

// Sixteen sections of b0, b1, b2, a0, a1, a2 (see ISOSECTION for their order).
using RIDEMONFILTERSET = ISOFILTERSET;

// Fills all sixteen sections for the sample rate fs in Hz. A rate that is not a finite
// positive number leaves the set as it was (the evaluation part refuses such rates first).
void RideMonDesignFilters(RIDEMONFILTERSET& filters, double fs);

// Runs the named chain over count samples from pInput into pOutput, with pTemp as the
// temporary array; every stage starts from rest, so samples 0..2 of the input, of the
// temporary array and of the output end as 0. The three arrays are distinct and hold at least
// max(count, 3) values. Returns 0, or -1 with nothing written for a name other than the six
// (compared case-sensitively), a negative count or a null array.
int RideMonApplyFilterChain(double* pInput, double* pTemp, double* pOutput,
                            const RIDEMONFILTERSET& filters, int count, const char* pszChain);
