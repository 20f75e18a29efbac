#include "net/record_pool.h"

// Allocates the shared pointer's control block from the pool.
template <typename T>
class CRecordPoolAllocator {
 public:
  using value_type = T;
  CRecordPoolAllocator(CRecordPool* pool, stMsg* record) : pool_(pool), record_(record) {}
  template <typename U>
  CRecordPoolAllocator(const CRecordPoolAllocator<U>& other)
      : pool_(other.pool_), record_(other.record_) {}

  T* allocate(std::size_t n) { return static_cast<T*>(pool_->allocateBlock(n * sizeof(T))); }
  // The block goes last, after the record is disposed of: both go back together.
  void deallocate(T* block, std::size_t n) { pool_->giveBack(record_, block, n * sizeof(T)); }

  template <typename U>
  bool operator==(const CRecordPoolAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <typename U>
  friend class CRecordPoolAllocator;
  CRecordPool* pool_;
  stMsg* record_;
};

// The deleter leaves the record as it is: it goes back with its block, under
// one lock.
struct CRecordPoolReturn {
  void operator()(stMsg*) const {}
};

std::shared_ptr<CRecordPool> CRecordPool::create(std::size_t capacity) {
  return std::shared_ptr<CRecordPool>(new CRecordPool(capacity),
                                      [](CRecordPool* pool) { pool->orphan(); });
}

CRecordPool::CRecordPool(std::size_t capacity) : capacity_(capacity) {
  records_.reserve(capacity);
  blocks_.reserve(capacity);
  spareRecords_.reserve(capacity);
  spareBlocks_.reserve(capacity);
}

CRecordPool::~CRecordPool() {
  for (stMsg* record : records_) delete record;
  for (stMsg* record : spareRecords_) delete record;
  for (void* block : blocks_) ::operator delete(block);
  for (void* block : spareBlocks_) ::operator delete(block);
}

// The owner lets go: the pool ends now, or with the last block to come back.
// The taking thread has stopped taking by then.
void CRecordPool::orphan() {
  bool last;
  {
    std::lock_guard lock(mutex_);
    orphaned_ = true;
    last = returned_ == handedOut_;
  }
  if (last) delete this;
}

std::shared_ptr<stMsg> CRecordPool::take() {
  if (spareRecords_.empty()) {
    std::lock_guard lock(mutex_);
    spareRecords_.swap(records_);
  }
  stMsg* record = nullptr;
  if (spareRecords_.empty()) {
    record = new stMsg();
  } else {
    record = spareRecords_.back();
    spareRecords_.pop_back();
    // Copy-assignment keeps the strings' buffers.
    static const stMsg initial;
    *record = initial;
  }
  std::shared_ptr<stMsg> shared;
  try {
    shared = std::shared_ptr<stMsg>(record, CRecordPoolReturn{},
                                    CRecordPoolAllocator<stMsg>(this, record));
  } catch (...) {
    delete record;
    throw;
  }
  ++handedOut_;
  return shared;
}

void* CRecordPool::allocateBlock(std::size_t bytes) {
  if (spareBlocks_.empty()) {
    std::lock_guard lock(mutex_);
    spareBlocks_.swap(blocks_);
    spareBlockSize_ = blockSize_;
  }
  // Every block has the one size of the control block.
  if (!spareBlocks_.empty() && bytes == spareBlockSize_) {
    void* block = spareBlocks_.back();
    spareBlocks_.pop_back();
    return block;
  }
  return ::operator new(bytes);
}

void CRecordPool::giveBack(stMsg* record, void* block, std::size_t bytes) {
  bool last;
  {
    std::lock_guard lock(mutex_);
    if (records_.size() < capacity_) {
      records_.push_back(record);
      record = nullptr;
    }
    if (blockSize_ == 0) blockSize_ = bytes;
    if (bytes == blockSize_ && blocks_.size() < capacity_) {
      blocks_.push_back(block);
      block = nullptr;
    }
    ++returned_;
    last = orphaned_ && returned_ == handedOut_;
  }
  delete record;
  ::operator delete(block);
  if (last) delete this;
}

std::size_t CRecordPool::idleRecords() {
  std::lock_guard lock(mutex_);
  return records_.size() + spareRecords_.size();
}

std::size_t CRecordPool::idleBlocks() {
  std::lock_guard lock(mutex_);
  return blocks_.size() + spareBlocks_.size();
}
