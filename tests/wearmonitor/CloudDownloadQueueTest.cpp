#include <gtest/gtest.h>

#include <future>

#include "wearmonitor/CloudDownloadQueue.h"

namespace {

FTPDOWNLOADITEM Item(HTREEITEM node, std::uint64_t size) { return FTPDOWNLOADITEM{"F.TML", 19, node, size, 7, DOWNLOAD_QUEUED}; }

TEST(CloudDownloadQueue, QueueRemoveQueueAgainCountsOneFile) {
  CCloudDownloadQueue queue;
  ASSERT_TRUE(queue.Add(Item(1, 5000)));
  EXPECT_FALSE(queue.Add(Item(1, 5000)));  // never twice
  ASSERT_TRUE(queue.Remove(1));
  EXPECT_FALSE(queue.Remove(1));
  ASSERT_TRUE(queue.Add(Item(1, 5000)));
  EXPECT_EQ(queue.Counts().nFiles, 1);
  EXPECT_EQ(queue.Counts().nBytes, 5000u);
  EXPECT_EQ(queue.Size(), 1u);
}

TEST(CloudDownloadQueue, RemovingTheRunningEntryCancelsItAndCountsOnce) {
  CCloudDownloadQueue queue;
  queue.Add(Item(1, 3000));
  queue.Add(Item(2, 2000));
  const std::optional<FTPDOWNLOADITEM> running = queue.TakeNext();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->hItem, 1u);
  EXPECT_TRUE(queue.CurrentRun());
  ASSERT_TRUE(queue.Remove(1));
  EXPECT_FALSE(queue.CurrentRun());  // the download's requests stop
  EXPECT_EQ(queue.Counts().nFiles, 1);
  EXPECT_EQ(queue.Counts().nBytes, 2000u);
  EXPECT_FALSE(queue.Finish());      // no longer wanted: the counters stay
  EXPECT_EQ(queue.Counts().nFiles, 1);
  EXPECT_EQ(queue.Counts().nBytes, 2000u);
  ASSERT_EQ(queue.TakeNext()->hItem, 2u);
  EXPECT_TRUE(queue.Finish());
  EXPECT_EQ(queue.Counts().nFiles, 0);
  EXPECT_EQ(queue.Counts().nBytes, 0u);
}

// A downloaded entry stays running while its file is unpacked; the next download starts
// meanwhile, and a third waits until one of the two has finished.
TEST(CloudDownloadQueue, TheNextDownloadStartsWhileTheLastOneIsUnpacked) {
  CCloudDownloadQueue queue;
  for (HTREEITEM node : {1u, 2u, 3u}) ASSERT_TRUE(queue.Add(Item(node, 100)));
  ASSERT_EQ(queue.TakeNext()->hItem, 1u);
  queue.Downloaded(1);
  EXPECT_FALSE(queue.CurrentRun());
  ASSERT_EQ(queue.TakeNext()->hItem, 2u);
  EXPECT_TRUE(queue.CurrentRun());
  // Taken out while it is unpacked: the download that runs goes on.
  EXPECT_TRUE(queue.Remove(1));
  EXPECT_TRUE(queue.CurrentRun());
  EXPECT_FALSE(queue.Add(Item(2, 100)));  // running: never twice
  queue.Downloaded(2);
  auto third = std::async(std::launch::async, [&] { return queue.TakeNext(); });
  EXPECT_TRUE(queue.Finish(2));
  const std::optional<FTPDOWNLOADITEM> next = third.get();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->hItem, 3u);
  EXPECT_FALSE(queue.Finish(1));  // no longer wanted: the counters stay
  EXPECT_EQ(queue.Counts().nFiles, 1);
  EXPECT_TRUE(queue.Finish(3));
  EXPECT_EQ(queue.Counts().nFiles, 0);
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(CloudDownloadQueue, SizesAboveFourGigabytesAreKeptWhole) {
  CCloudDownloadQueue queue;
  const std::uint64_t big = (5ULL << 32) + 1024;
  queue.Add(Item(1, big));
  EXPECT_EQ(queue.Counts().nBytes, big);
  EXPECT_EQ(queue.Counts().KiB(), static_cast<int>(big / 1024));
  queue.Add(Item(2, 1ULL << 60));
  EXPECT_EQ(queue.Counts().KiB(), INT32_MAX);
}

TEST(CloudDownloadQueue, StopEndsTheWaitAndRefusesNewEntries) {
  CCloudDownloadQueue queue;
  auto waiting = std::async(std::launch::async, [&] { return queue.TakeNext(); });
  queue.Stop();
  EXPECT_FALSE(waiting.get().has_value());
  EXPECT_FALSE(queue.Add(Item(1, 1)));
}

}  // namespace
