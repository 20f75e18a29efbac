// Records for the receive thread that come back to it when the main thread
// lets go of them. A record and its shared-pointer bookkeeping share one slot,
// made once and reused with the strings keeping their capacity, so the two
// threads do not allocate on one side and free on the other.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "protocol/message.h"

namespace net {

class CRecordPool {
 public:
  // Brings a record that came back to its initial values.
  using Reset = void (*)(protocol::stMsg&);

  // Keeps at most `capacity` idle records; what comes back beyond that is
  // freed. The pool itself lives on until its owner and every record it
  // handed out have let go. `reset` may know more of what the records hold
  // than the pool (by default every field is looked at).
  static std::shared_ptr<CRecordPool> create(std::size_t capacity, Reset reset = nullptr);
  CRecordPool(const CRecordPool&) = delete;
  CRecordPool& operator=(const CRecordPool&) = delete;

  // A record at its initial values. One thread takes; any thread lets go.
  std::shared_ptr<protocol::stMsg> take();

  // Idle records kept for reuse (asked on the taking thread).
  std::size_t idleRecords();

 private:
  struct Slot;
  template <typename T>
  friend class CRecordPoolAllocator;

  CRecordPool(std::size_t capacity, Reset reset);
  ~CRecordPool();
  void orphan();
  void* allocateBlock(Slot* slot, std::size_t bytes);
  // A slot whose record's last holder let go, from any thread.
  void giveBack(Slot* slot, void* block);

  const std::size_t capacity_;
  const Reset reset_;
  // Taker's side, unlocked: refilled from the returned slots all at once, so
  // the lock and its cache line move between the cores once per batch.
  std::vector<Slot*> spare_;
  std::size_t handedOut_ = 0;

  std::mutex mutex_;
  std::vector<Slot*> returned_;
  std::size_t givenBack_ = 0;
  bool orphaned_ = false;
};

}  // namespace net
