// A flood: the server sends messages far faster than the scenes take them
// (one per 0.1 s tick). The receive thread waits for room in the bounded
// queue, so memory stays flat, and every message is shown, in order.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "cards/card_sprite.h"
#include "hostile_fixture.h"
#include "test_support/sanitizer_scale.h"

#if defined(__SANITIZE_ADDRESS__)
// Freed memory is held back by AddressSanitizer (256 MB by default), which
// would hide whether the client's own memory stays flat.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
#endif

namespace hostile {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kExactHeap = false;
// What a sanitizer may keep resident of freed memory (the 16 MB quarantine
// above, and its shadow) on top of the client's own.
constexpr double kSanitizerHeldBytes = 32.0 * 1024 * 1024;
#else
constexpr bool kExactHeap = true;
constexpr double kSanitizerHeldBytes = 0;
#endif

// Bytes the allocator has handed out and not had back, across all threads:
// exact where resident memory moves in whole pages and with freed memory
// kept for reuse.
long heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
}

// QUARTET_FLOOD_MESSAGES overrides the count (the slow run sends a million).
int floodCount(int fallback) {
  const char* text = std::getenv("QUARTET_FLOOD_MESSAGES");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

struct Flood {
  int count;
  std::function<std::string(int)> message;  // the i-th message, from 1
  std::function<std::string(int)> shown;    // what the scene then shows
  std::function<std::string()> read;        // what the scene shows now
  std::function<void()> check;              // after every step of the scene
};

class FloodTest : public HostileTest {
 public:
  // Floods the scene and follows it on the screen. Memory is measured from
  // the point where a tenth of the messages have been shown (the queue full,
  // the record pool and the caches warm) to the end: growth there is the
  // client's, a few bytes a message would show.
  void flood(const Flood& f) {
    // The fixture's own record of every change would grow with the flood.
    layer->unschedule("hostile-watch");
    // Made here, not in the writer, so that its buffer does not come and go
    // inside the measurement.
    std::string chunk;
    chunk.reserve(512 * 1024);
    std::thread writer([this, &f, &chunk] {
      for (int i = 1; i <= f.count; ++i) {
        chunk += test_support::ServerPeer::frameBytes(f.message(i));
        if (chunk.size() > 256 * 1024 || i == f.count) {
          if (!peer.sendRaw(chunk)) return;
          chunk.clear();
        }
      }
    });

    const long startKb = residentKb();
    const int warm = f.count / 10;
    long warmKb = 0;
    long warmHeap = 0;
    long highestKb = startKb;
    int next = 1;
    int wrong = 0;
    std::string seen = f.read();
    layer->schedule(
        [&](float) {
          const std::string now = f.read();
          if (now == seen) return;
          seen = now;
          if (now != f.shown(next)) ++wrong;
          ++next;
        },
        0.05f, "flood-watch");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    int reported = 0;
    while (next <= f.count && std::chrono::steady_clock::now() < deadline) {
      app.advance(5.0);
      if (f.check) f.check();
      highestKb = std::max(highestKb, residentKb());
      if (warmKb == 0 && next > warm) {
        warmKb = residentKb();
        warmHeap = heapInUse();
      }
      if (next / 100000 > reported) {
        reported = next / 100000;
        std::printf("flood: %d messages shown, %ld kB above the start\n", next - 1,
                    residentKb() - startKb);
      }
      if (net::CMessageQueue::getInstance()->size() == 0) std::this_thread::sleep_for(1ms);
    }
    writer.join();
    layer->unschedule("flood-watch");
    const long heapGrowth = heapInUse() - warmHeap;
    const long residentGrowthKb = residentKb() - warmKb;
    const double measured = f.count - warm;
    std::printf(
        "flood: %d messages; after the first %d: heap %+.2f bytes a message, "
        "resident %+ld kB; peak %ld kB above the start\n",
        f.count, warm, static_cast<double>(heapGrowth) / measured, residentGrowthKb,
        highestKb - startKb);

    EXPECT_EQ(next - 1, f.count) << "messages shown";
    EXPECT_EQ(wrong, 0) << "messages out of order or lost";
    EXPECT_LE(net::CMessageQueue::getInstance()->size(), net::kQueueCapacity);
    if (kExactHeap) {
      // Half of 8 bytes a message: a growth of 8 would fail.
      EXPECT_LT(static_cast<double>(heapGrowth), 4 * measured) << "bytes of heap after warm-up";
    }
    // Resident memory moves in pages and sanitizers hold freed memory back:
    // a looser check, still well under 8 bytes a message for a million.
    EXPECT_LT(residentGrowthKb * 1024.0, 4 * measured + 8 * 1024 * 1024 + kSanitizerHeldBytes)
        << "resident kB after warm-up";
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(stillRunning());
    RecordProperty("messages", f.count);
    RecordProperty("heap_growth_bytes", static_cast<int>(heapGrowth));
    RecordProperty("peak_rise_kb", static_cast<int>(highestKb - startKb));
  }
};

TEST_F(FloodTest, TheTableShowsEveryMessageInOrderWithFlatMemory) {
  openTable();
  flood({floodCount(test_support::sanitizerScaled(100000)),
         [](int i) { return marker(Where::kTable, i); },
         [](int i) { return shown(Where::kTable, i); },
         [this] { return table->ownScoreLabel->getString(); }, nullptr});
  // And it still answers the player: the ready request goes out.
  const engine::Vec2 at = table->readyButton->getPosition();
  app.tap(at.x, at.y);
  EXPECT_EQ(peer.readFrame(), protocol::readyRequest(1, 0));
}

TEST_F(FloodTest, TheLobbyShowsEveryMessageInOrderWithFlatMemory) {
  openLobby();
  // Every 100 ticks the lobby asks again; those queries pile up unread here.
  flood({floodCount(test_support::sanitizerScaled(20000)),
         [](int i) { return marker(Where::kLobby, i); },
         [](int i) { return shown(Where::kLobby, i); },
         [this] { return lobby->onlineLabel->getString(); }, nullptr});
}

// Plays of one seat whose turn never begins: each replaces the one before, so
// the table keeps the same sprites to draw and the same memory throughout.
TEST_F(FloodTest, PlaysWithoutTurnsDoNotPileUp) {
  openTable();
  const std::size_t before = table->getChildrenCount();
  std::size_t most = before;
  double firstFrameMs = 0;
  auto frameMs = [this] {
    const auto start = std::chrono::steady_clock::now();
    app.director()->drawScene();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  flood({floodCount(test_support::sanitizerScaled(100000)),
         [](int i) { return gameMessage(1, std::to_string(i), -1, "3,17,40,41,52,"); },
         [](int i) { return std::to_string(i); },
         [this] { return table->seatRecord(1)->countLabel->getString(); },
         [&] {
           most = std::max(most, table->getChildrenCount());
           if (firstFrameMs == 0 && !table->seatRecord(1)->playedCards.empty())
             firstFrameMs = frameMs();
         }});
  EXPECT_EQ(table->seatRecord(1)->playedCards.size(), 5u);
  // Five cards of the latest play, nothing more to draw each frame.
  EXPECT_EQ(most, before + 5);
  EXPECT_EQ(table->getChildrenCount(), before + 5);
  std::printf("frame: %.2f ms after the first play, %.2f ms at the end\n", firstFrameMs, frameMs());
}

}  // namespace
}  // namespace hostile
