/*
 * Holds the converter pointer shared by the whole program; being atomic, it can be set and read
 * from different threads.
 */
#include "projects/IRideImportConverter.h"

#include <atomic>

namespace {
std::atomic<IRideImportConverter*> g_pRideImportConverter{nullptr};
}  // namespace

void SetRideImportConverter(IRideImportConverter* converter) { g_pRideImportConverter = converter; }

IRideImportConverter* RideImportConverter() { return g_pRideImportConverter; }
