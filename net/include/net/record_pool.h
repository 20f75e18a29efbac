// Records for the receive thread that come back to it when the main thread
// lets go of them. A record and its shared-pointer bookkeeping are made once
// and reused, strings keeping their capacity, so the two threads do not
// allocate on one side and free on the other.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "protocol/message.h"

class CRecordPool {
 public:
  // Keeps at most `capacity` idle records and as many bookkeeping blocks;
  // what comes back beyond that is freed. The pool itself lives on until its
  // owner and every record it handed out have let go.
  static std::shared_ptr<CRecordPool> create(std::size_t capacity);
  CRecordPool(const CRecordPool&) = delete;
  CRecordPool& operator=(const CRecordPool&) = delete;

  // A record at its initial values. One thread takes; any thread lets go.
  std::shared_ptr<stMsg> take();

  // Idle records and blocks kept for reuse (asked on the taking thread).
  std::size_t idleRecords();
  std::size_t idleBlocks();

 private:
  template <typename T>
  friend class CRecordPoolAllocator;
  friend struct CRecordPoolReturn;

  explicit CRecordPool(std::size_t capacity);
  ~CRecordPool();
  void orphan();
  void* allocateBlock(std::size_t bytes);
  // A record and its bookkeeping block, when the last holder lets go.
  void giveBack(stMsg* record, void* block, std::size_t bytes);

  const std::size_t capacity_;
  // Taker's side, unlocked: refilled from the shared lists a batch at a time,
  // so the lock and its cache line move between the cores once per batch.
  std::vector<stMsg*> spareRecords_;
  std::vector<void*> spareBlocks_;
  std::size_t spareBlockSize_ = 0;
  std::size_t handedOut_ = 0;

  std::mutex mutex_;
  std::size_t blockSize_ = 0;
  std::vector<stMsg*> records_;
  std::vector<void*> blocks_;
  std::size_t returned_ = 0;
  bool orphaned_ = false;
};
