#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "evaluation/StepsOnThreads.h"

namespace {

// Only a hang waits this long.
constexpr auto kHang = std::chrono::seconds(60);

TEST(StepQueue, AWorkerRunsTheStepsWhileTheCallerGoesOn) {
  CStepQueue queue(1);
  std::promise<std::thread::id> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool secondRan = false;
  const int first = queue.Add([&] {
    started.set_value(std::this_thread::get_id());
    released.wait();
  });
  const int second = queue.Add([&] { secondRan = true; });
  // The first step runs on the worker while the caller has not waited for it.
  std::future<std::thread::id> worker = started.get_future();
  ASSERT_EQ(worker.wait_for(kHang), std::future_status::ready);
  EXPECT_NE(worker.get(), std::this_thread::get_id());
  release.set_value();
  queue.Wait(second);
  EXPECT_TRUE(secondRan);
  queue.Wait(first);
}

// A step on a worker spreads its own work over one processor only (the caller has the others);
// the caller's view is unchanged.
TEST(StepQueue, AStepOnAWorkerSeesOneProcessor) {
  const int callers = AvailableProcessors();
  CStepQueue queue(1);
  std::promise<int> seen;
  queue.Add([&] { seen.set_value(AvailableProcessors()); });
  std::future<int> processors = seen.get_future();
  ASSERT_EQ(processors.wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(processors.get(), 1);
  EXPECT_EQ(AvailableProcessors(), callers);
}

TEST(StepQueue, AStepNoWorkerTookRunsOnTheWaitingThread) {
  CStepQueue queue(0);
  std::thread::id ranOn;
  const int step = queue.Add([&] { ranOn = std::this_thread::get_id(); });
  queue.Wait(step);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(StepQueue, StepsNobodyWaitedForAndNoWorkerTookAreDropped) {
  bool ran = false;
  {
    CStepQueue queue(0);
    queue.Add([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

}  // namespace
