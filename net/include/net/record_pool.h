// Records for the receive thread that come back to it when the main thread
// lets go of them. A record and its shared-pointer bookkeeping are made once
// and reused, strings keeping their capacity, so the two threads do not
// allocate on one side and free on the other.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "net/message.h"

class CRecordPool : public std::enable_shared_from_this<CRecordPool> {
 public:
  // Keeps at most `capacity` idle records and as many bookkeeping blocks;
  // what comes back beyond that is freed.
  static std::shared_ptr<CRecordPool> create(std::size_t capacity);
  ~CRecordPool();
  CRecordPool(const CRecordPool&) = delete;
  CRecordPool& operator=(const CRecordPool&) = delete;

  // A record at its initial values. The pool lives on while any is held.
  std::shared_ptr<stMsg> take();

  // Idle records and blocks kept for reuse.
  std::size_t idleRecords();
  std::size_t idleBlocks();

 private:
  template <typename T>
  friend class CRecordPoolAllocator;
  friend struct CRecordPoolReturn;

  explicit CRecordPool(std::size_t capacity);
  void giveBack(stMsg* record);
  void* allocateBlock(std::size_t bytes);
  void freeBlock(void* block, std::size_t bytes);

  std::mutex mutex_;
  const std::size_t capacity_;
  std::size_t blockSize_ = 0;
  std::vector<stMsg*> records_;
  std::vector<void*> blocks_;
};
