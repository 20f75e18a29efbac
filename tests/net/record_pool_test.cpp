// The receive thread's record pool: records come back when let go, at their
// initial values with their string buffers, from any thread, and the pool
// keeps no more than its capacity.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "net/record_pool.h"

namespace {

TEST(RecordPoolTest, ARecordComesBackAtItsInitialValuesKeepingItsBuffers) {
  auto pool = net::CRecordPool::create(4);
  protocol::stMsg* first = nullptr;
  const char* buffer = nullptr;
  {
    auto record = pool->take();
    first = record.get();
    // Every field away from its initial value.
    record->opt = "game";
    record->online = "12";
    record->name = "somebody";
    record->desk = 3;
    record->site = 2;
    record->cards = std::string(200, '7');
    buffer = record->cards.data();
    record->per = 2;
    record->surplus = "20";
    record->now = 1;
    record->score = 40;
    record->must = 1;
    record->p0 = "100";
    record->p1 = "-5";
    record->version = "26";
    for (protocol::stSeatInfo& seat : record->info) seat = {"seat", 1, 20};
  }
  EXPECT_EQ(pool->idleRecords(), 1u);
  auto again = pool->take();
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(again->cards.data(), buffer) << "the buffer was freed and made anew";
  const protocol::stMsg initial;
  EXPECT_EQ(again->opt, initial.opt);
  EXPECT_EQ(again->online, initial.online);
  EXPECT_EQ(again->name, initial.name);
  EXPECT_EQ(again->desk, initial.desk);
  EXPECT_EQ(again->site, initial.site);
  EXPECT_EQ(again->cards, initial.cards);
  EXPECT_EQ(again->per, initial.per);
  EXPECT_EQ(again->surplus, initial.surplus);
  EXPECT_EQ(again->now, initial.now);
  EXPECT_EQ(again->score, initial.score);
  EXPECT_EQ(again->must, initial.must);
  EXPECT_EQ(again->p0, initial.p0);
  EXPECT_EQ(again->p1, initial.p1);
  EXPECT_EQ(again->version, initial.version);
  for (const protocol::stSeatInfo& seat : again->info) {
    EXPECT_EQ(seat.name, "");
    EXPECT_EQ(seat.ready, 0);
    EXPECT_EQ(seat.result, 0);
  }
  EXPECT_EQ(pool->idleRecords(), 0u);
}

// The pool outlives its owner while records are out (AddressSanitizer would
// see a use after free), and ends with the last one (or leak checks fail).
TEST(RecordPoolTest, KeepsAtMostItsCapacityAndOutlivesItsOwner) {
  auto pool = net::CRecordPool::create(3);
  std::vector<std::shared_ptr<protocol::stMsg>> held;
  for (int i = 0; i < 5; ++i) held.push_back(pool->take());
  held.erase(held.begin(), held.begin() + 4);
  EXPECT_EQ(pool->idleRecords(), 3u);
  pool.reset();
  held[0]->name = "still here";
  std::thread([last = std::move(held[0])]() mutable { last.reset(); }).join();
  held.clear();
}

// Taken on one thread, let go on another, taken again: what the receive
// thread and the main thread do (ThreadSanitizer watches this one).
TEST(RecordPoolTest, RecordsGoBackAndForthBetweenThreads) {
  auto pool = net::CRecordPool::create(64);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::shared_ptr<protocol::stMsg>> batch;
    for (int i = 0; i < 32; ++i) {
      batch.push_back(pool->take());
      batch.back()->cards = std::to_string(round * 100 + i) + ",1,2,3,4,5,6,7,8,9,";
    }
    std::thread consumer([moved = std::move(batch), round]() mutable {
      for (int i = 0; i < 32; ++i)
        EXPECT_EQ(moved[i]->cards, std::to_string(round * 100 + i) + ",1,2,3,4,5,6,7,8,9,");
      moved.clear();
    });
    consumer.join();
  }
  EXPECT_EQ(pool->idleRecords(), 32u);
}

}  // namespace
