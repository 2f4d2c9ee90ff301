/*
 * Both functions hand straight on to the shared evaluation filters, and the design call only swaps
 * the argument order.
 */
#include "rideanalyser/RideMonFilters.h"

void RideMonDesignFilters(RIDEMONFILTERSET& filters, double fs) {
  DesignFilters(fs, filters);
}

int RideMonApplyFilterChain(double* pInput, double* pTemp, double* pOutput,
                            const RIDEMONFILTERSET& filters, int count, const char* pszChain) {
  return ApplyFilterChain(pInput, pTemp, pOutput, filters, count, pszChain);
}
