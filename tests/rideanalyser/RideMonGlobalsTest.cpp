// The ride monitor's globals as the ride view touches them: a new view clears the processed
// seconds, a wear-monitor recording's travel indices land in the index words, and the view
// reads the positions the algorithms left.
#include <gtest/gtest.h>

#include "rideanalyser/RideMonGlobals.h"
#include "rideview/RideMonitorState.h"

TEST(RideMonGlobals, TravelIndicesFillWordsOneToTenAndThirteenToFifteen) {
  g_rideMonConfig.fill(7);
  std::array<std::uint16_t, 13> entries{};
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = static_cast<std::uint16_t>(100 + k);
  RegisterRideMonitorState();
  RideMonitorStateHooks().setTravelIndices(entries);
  const std::array<std::uint16_t, 16> expected = {0, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 7, 7, 110, 111, 112};
  EXPECT_EQ(g_rideMonConfig, expected);
}

TEST(RideMonGlobals, TheViewsResetClearsTheSeconds) {
  g_rideMonSeconds = 42;
  RegisterRideMonitorState();
  RideMonitorStateHooks().resetSeconds();
  EXPECT_EQ(g_rideMonSeconds, 0);
}

TEST(RideMonGlobals, TheViewReadsThePositionsTheAlgorithmsLeft) {
  g_rideMonConfig.fill(9);
  g_rideMonConfig[0] = 12;
  g_rideMonSampleRate = 100;
  g_rideMonSeconds = 7;
  RegisterRideMonitorState();
  const RIDEMONPOSITIONS positions = RideMonitorStateHooks().readPositions();
  EXPECT_EQ(positions.words, g_rideMonConfig);
  EXPECT_EQ(positions.nSampleRate, 100);
  EXPECT_EQ(positions.nSeconds, 7);
}
