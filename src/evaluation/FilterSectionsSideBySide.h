#pragma once
// A chain of four second-order sections over one signal, the sections side by side in the
// lanes of one vector (used by ApplyFilterChain and ApplyFilterChains).

// Runs the four sections (six coefficients each, as in ISOFILTERSET) over count samples from
// rest, as ApplyFilterChain describes: input, temp and output end as the section-by-section
// run leaves them (input and output samples 0..2 zeroed, temp holding the output of the third
// section with samples 0..2 zeroed), bit for bit.
void RunFourSectionsSideBySide(const double* const sections[4], double* input, double* temp, double* output,
                               int count);

// Up to four such chains over their signals in one pass, each as RunFourSectionsSideBySide runs
// it; temp ends as the last chain leaves it. No output may be an input or temp, and no input temp.
void RunFourSectionChainsSideBySide(const double* const (*sections)[4], double* const* inputs, double* temp,
                                    double* const* outputs, int chains, int count);

// Sets samples 0..2 of a filter's input to +0 as a filter started from rest does, writing only
// those that are not +0 already, so that other threads may read an input that is so already.
void ZeroFirstInputs(double* input);
