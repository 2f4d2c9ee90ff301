// The download queue used by the user-interface thread (queue, remove) and the download worker
// (take, finish) at once; built with ThreadSanitizer as its own program.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "support/WaitUntil.h"
#include "wearmonitor/CloudDownloadQueue.h"

namespace {

TEST(CloudDownloadQueueConcurrency, CountersEndAtZeroWhateverTheInterleaving) {
  CCloudDownloadQueue queue;
  std::atomic<int> finished{0};
  std::thread worker([&] {
    while (queue.TakeNext()) {
      if (queue.Finish()) ++finished;
    }
  });
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    const HTREEITEM node = 1 + random() % 16;
    if (random() % 3 == 0) {
      queue.Remove(node);
    } else {
      queue.Add(FTPDOWNLOADITEM{"F.TML", 19, node, 1000 + node, 1, DOWNLOAD_QUEUED});
    }
    const DOWNLOADCOUNTS counts = queue.Counts();
    ASSERT_GE(counts.nFiles, 0);
    ASSERT_LE(counts.nBytes, 16u * 2000u);  // never wrapped below zero
    // Now and then the worker is given its turn: with the node just queued (or still queued)
    // the queue holds a wanted entry, which the worker finishes before the rounds go on.
    if (round % 250 == 249) {
      const int before = finished.load();
      queue.Add(FTPDOWNLOADITEM{"F.TML", 19, node, 1000 + node, 1, DOWNLOAD_QUEUED});
      if (!testsupport::WaitUntilWithoutEvents([&] { return finished.load() > before; })) {
        ADD_FAILURE() << "the worker finished nothing";
        break;
      }
    }
  }
  // Everything still queued is taken out; the worker ends with the stop.
  for (HTREEITEM node = 1; node <= 16; ++node) queue.Remove(node);
  EXPECT_EQ(queue.Counts().nFiles, 0);
  EXPECT_EQ(queue.Counts().nBytes, 0u);
  queue.Stop();
  worker.join();
  EXPECT_GT(finished.load(), 0);
}

}  // namespace
