#include <gtest/gtest.h>

#include <future>
#include <vector>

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
  // A stop taken back (a close that was refused): entries come and go again.
  queue.Resume();
  EXPECT_TRUE(queue.Add(Item(1, 1)));
  const std::optional<FTPDOWNLOADITEM> taken = queue.TakeNext();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->hItem, 1u);
}

// --- Several downloads at once -------------------------------------------------------------------

FTPDOWNLOADITEM Named(HTREEITEM node, const QString& name, std::uint64_t size = 100) {
  return FTPDOWNLOADITEM{name, 19, node, size, 7, DOWNLOAD_QUEUED};
}

HTREEITEM TakenNode(CCloudDownloadQueue& queue) {
  const std::optional<TAKENDOWNLOAD> taken = queue.TryTakeNextDownload();
  return taken ? taken->item.hItem : 0;
}

// Downloads start in queue order up to the limit; one entry beyond them may be unpacked, and
// entries finish in any order, each leaving the counters with its own size.
TEST(CloudDownloadQueueParallel, AtMostTheLimitDownloadAndOneMoreIsUnpacked) {
  CCloudDownloadQueue queue(3);
  for (HTREEITEM node = 1; node <= 6; ++node) ASSERT_TRUE(queue.Add(Named(node, QString("%1.TGZ").arg(node), node * 1024)));
  EXPECT_EQ(TakenNode(queue), 1u);
  EXPECT_EQ(TakenNode(queue), 2u);
  EXPECT_EQ(TakenNode(queue), 3u);
  EXPECT_EQ(TakenNode(queue), 0u);  // three downloads run
  queue.Downloaded(2);
  EXPECT_EQ(TakenNode(queue), 4u);  // 2 is unpacked meanwhile
  queue.Downloaded(1);
  EXPECT_EQ(TakenNode(queue), 0u);  // 1 and 2 wait for the unpacking: no third download
  EXPECT_TRUE(queue.Finish(2));
  EXPECT_EQ(queue.Counts().nFiles, 5);
  EXPECT_EQ(queue.Counts().nBytes, (1u + 3 + 4 + 5 + 6) * 1024);
  EXPECT_EQ(TakenNode(queue), 5u);
  EXPECT_EQ(TakenNode(queue), 0u);
  // The last one taken finishes first.
  queue.Downloaded(5);
  EXPECT_TRUE(queue.Finish(5));
  EXPECT_EQ(queue.Counts().nBytes, (1u + 3 + 4 + 6) * 1024);
  EXPECT_TRUE(queue.Finish(1));
  EXPECT_EQ(queue.Counts().nBytes, (3u + 4 + 6) * 1024);
  EXPECT_EQ(TakenNode(queue), 6u);
  for (HTREEITEM node : {3u, 6u, 4u}) EXPECT_TRUE(queue.Finish(node));
  EXPECT_EQ(queue.Counts().nFiles, 0);
  EXPECT_EQ(queue.Counts().nBytes, 0u);
  EXPECT_EQ(queue.Size(), 0u);
}

// With room for two entries being unpacked, a third download starts while two downloaded
// entries wait for their unpacking; a third downloaded one holds the next download back.
TEST(CloudDownloadQueueParallel, DownloadsGoOnWhileTheUnpackingLimitIsNotReached) {
  CCloudDownloadQueue queue(2, 2);
  for (HTREEITEM node = 1; node <= 6; ++node) ASSERT_TRUE(queue.Add(Named(node, QString("%1.TGZ").arg(node), node * 1024)));
  EXPECT_EQ(TakenNode(queue), 1u);
  EXPECT_EQ(TakenNode(queue), 2u);
  EXPECT_EQ(TakenNode(queue), 0u);  // two downloads run
  queue.Downloaded(1);
  EXPECT_EQ(TakenNode(queue), 3u);
  queue.Downloaded(2);
  EXPECT_EQ(TakenNode(queue), 4u);  // 1 and 2 are unpacked meanwhile
  queue.Downloaded(3);
  EXPECT_EQ(TakenNode(queue), 0u);  // four entries run: both limits reached
  EXPECT_TRUE(queue.Finish(2));
  EXPECT_EQ(TakenNode(queue), 5u);
  EXPECT_EQ(queue.Counts().nBytes, (1u + 3 + 4 + 5 + 6) * 1024);
  for (HTREEITEM node : {1u, 3u}) EXPECT_TRUE(queue.Finish(node));
  EXPECT_EQ(TakenNode(queue), 0u);  // still two downloads
  queue.Downloaded(4);
  EXPECT_EQ(TakenNode(queue), 6u);
  for (HTREEITEM node : {4u, 5u, 6u}) EXPECT_TRUE(queue.Finish(node));
  EXPECT_EQ(queue.Counts().nFiles, 0);
  EXPECT_EQ(queue.Size(), 0u);
}

// Removing one of several running downloads cancels that one only; a stop cancels them all.
TEST(CloudDownloadQueueParallel, CancelStopsOnlyItsOwnDownload) {
  CCloudDownloadQueue queue(3);
  for (HTREEITEM node = 1; node <= 4; ++node) queue.Add(Named(node, QString("%1.TGZ").arg(node), 1000));
  std::vector<TAKENDOWNLOAD> running;
  for (int i = 0; i < 3; ++i) running.push_back(*queue.TryTakeNextDownload());
  ASSERT_TRUE(queue.Remove(2));
  EXPECT_TRUE(*running[0].run);
  EXPECT_FALSE(*running[1].run);
  EXPECT_TRUE(*running[2].run);
  EXPECT_EQ(queue.Counts().nFiles, 3);
  EXPECT_FALSE(queue.Finish(2));  // cancelled: the counters stay
  EXPECT_EQ(queue.Counts().nFiles, 3);
  EXPECT_EQ(TakenNode(queue), 4u);
  queue.Stop();
  for (const TAKENDOWNLOAD& taken : running) EXPECT_FALSE(*taken.run);
  EXPECT_FALSE(queue.TryTakeNextDownload());
}

// A node queued again waits while its earlier entry runs, and a file of the same local name (any
// case, other path parts) while the other downloads; the entries behind them do not wait.
TEST(CloudDownloadQueueParallel, TheSameNodeOrFileNeverRunsTwiceAtOnce) {
  CCloudDownloadQueue queue(3);
  queue.Add(Named(1, "a/17.TGZ"));
  queue.Add(Named(2, "b/17.tgz"));
  queue.Add(Named(3, "5.RGZ"));
  EXPECT_EQ(TakenNode(queue), 1u);
  EXPECT_EQ(TakenNode(queue), 3u);
  ASSERT_TRUE(queue.Remove(3));  // cancelled, still running
  ASSERT_TRUE(queue.Add(Named(3, "5.RGZ")));
  EXPECT_EQ(TakenNode(queue), 0u);
  EXPECT_FALSE(queue.Finish(3));
  EXPECT_EQ(TakenNode(queue), 3u);
  queue.Downloaded(1);
  EXPECT_EQ(TakenNode(queue), 2u);
  EXPECT_EQ(queue.Counts().nFiles, 3);
}

}  // namespace
