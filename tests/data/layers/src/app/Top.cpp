#include "rideanalyser/CGKDevice.h"
#include "core/AppGlobals.h"
