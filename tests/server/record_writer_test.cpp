// The writer of kept games: the caller never waits for the disk, a full
// queue drops and counts, a failed write stops the writing, and what is
// queued is written before the writer goes.
#include "server/record_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using server::CRecordWriter;
using server::stQueuedRecord;

namespace {

stQueuedRecord numbered(int n) {
  stQueuedRecord queued;
  queued.json = std::to_string(n);
  return queued;
}

// A disk that takes each write only when the test lets it.
struct stSlowDisk {
  std::mutex mutex;
  std::vector<std::string> written;
  std::vector<std::string> log;
  std::atomic<int> entered{0};
  std::promise<void> opened;
  std::shared_future<void> open = opened.get_future().share();
  bool isOpen = false;

  void letWrite() {
    if (!std::exchange(isOpen, true)) opened.set_value();
  }

  CRecordWriter::Write write() {
    return [this](const stQueuedRecord& queued, std::string&) {
      ++entered;
      open.wait();
      std::lock_guard lock(mutex);
      written.push_back(queued.json);
      return true;
    };
  }
  std::function<void(const std::string&)> logger() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      log.push_back(line);
    };
  }
};

}  // namespace

TEST(RecordWriter, AStalledDiskNeverHoldsTheCallerAndAFullQueueDropsAndCounts) {
  stSlowDisk disk;
  constexpr int kBound = 8, kGames = 30;
  {
    CRecordWriter writer(disk.write(), disk.logger(), kBound);
    // Goes before the writer: a failed check never leaves it waiting on the disk.
    const std::unique_ptr<stSlowDisk, void (*)(stSlowDisk*)> opens(
        &disk, [](stSlowDisk* d) { d->letWrite(); });
    writer.keep(numbered(0));
    for (int i = 0; i < 5000 && disk.entered == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(disk.entered, 1) << "the writer took the first game to the disk";
    // The disk holds the first; the queue takes kBound more and drops the rest.
    const auto began = std::chrono::steady_clock::now();
    for (int n = 1; n < kGames; ++n) writer.keep(numbered(n));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "never waits for the disk";
    EXPECT_EQ(writer.dropped(), std::size_t(kGames - 1 - kBound));
    {
      std::lock_guard lock(disk.mutex);
      EXPECT_TRUE(disk.written.empty());
      ASSERT_EQ(disk.log.size(), std::size_t(kGames - 1 - kBound));
      EXPECT_NE(disk.log.back().find("(21 so far)"), std::string::npos) << disk.log.back();
    }
    disk.letWrite();
  }
  // Going, the writer wrote everything it had queued, in order.
  std::lock_guard lock(disk.mutex);
  ASSERT_EQ(disk.written.size(), std::size_t(kBound + 1));
  for (std::size_t i = 0; i < disk.written.size(); ++i)
    EXPECT_EQ(disk.written[i], std::to_string(i));
}

TEST(RecordWriter, AFailedWriteIsToldOnceAndNothingMoreIsWritten) {
  std::mutex mutex;
  int writes = 0;
  std::vector<std::string> log;
  {
    CRecordWriter writer(
        [&](const stQueuedRecord&, std::string& error) {
          std::lock_guard lock(mutex);
          ++writes;
          error = "the disk is full";
          return false;
        },
        [&](const std::string& line) {
          std::lock_guard lock(mutex);
          log.push_back(line);
        });
    writer.keep(numbered(1));
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard lock(mutex);
        if (!log.empty()) break;
      }
      std::this_thread::sleep_for(1ms);
    }
    for (int n = 2; n < 10; ++n) writer.keep(numbered(n));
    EXPECT_EQ(writer.written(), 0u);
  }
  EXPECT_EQ(writes, 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("the disk is full; keeping no more"), std::string::npos) << log[0];
}
