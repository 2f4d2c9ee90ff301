#pragma once
// The ride analyser's customer index, one byte that selects its start-up screen: 0 the
// maker's standard screen, 1 the Vantori screen, 2 and 3 two customer branding screens.
#include "rideanalyser/CGKDevice.h"

// The highest index the device knows a screen for.
constexpr int kFenwynMaxCustomerIndex = 3;

// Discards and drains input, sends "get_customer" CR and expects the index byte and CR.
// The index (0..255, also above kFenwynMaxCustomerIndex) or -1 on any failure.
int ReadFenwynCustomerIndex(CGKDevice& device);
// Writes an index of 0..kFenwynMaxCustomerIndex ("set_customer=", the byte, CR) and expects
// its echo and CR; any other index fails without writing.
bool WriteFenwynCustomerIndex(CGKDevice& device, int index);
