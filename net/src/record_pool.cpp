#include "net/record_pool.h"

// Allocates the shared pointer's control block from the pool. It holds the
// pool, so the pool outlives every block it handed out.
template <typename T>
class CRecordPoolAllocator {
 public:
  using value_type = T;
  explicit CRecordPoolAllocator(std::shared_ptr<CRecordPool> pool) : pool_(std::move(pool)) {}
  template <typename U>
  CRecordPoolAllocator(const CRecordPoolAllocator<U>& other) : pool_(other.pool_) {}

  T* allocate(std::size_t n) { return static_cast<T*>(pool_->allocateBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) { pool_->freeBlock(block, n * sizeof(T)); }

  template <typename U>
  bool operator==(const CRecordPoolAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <typename U>
  friend class CRecordPoolAllocator;
  std::shared_ptr<CRecordPool> pool_;
};

// The deleter: the record goes back instead of being destroyed.
struct CRecordPoolReturn {
  CRecordPool* pool;
  void operator()(stMsg* record) const { pool->giveBack(record); }
};

std::shared_ptr<CRecordPool> CRecordPool::create(std::size_t capacity) {
  return std::shared_ptr<CRecordPool>(new CRecordPool(capacity));
}

CRecordPool::CRecordPool(std::size_t capacity) : capacity_(capacity) {
  records_.reserve(capacity);
  blocks_.reserve(capacity);
}

CRecordPool::~CRecordPool() {
  for (stMsg* record : records_) delete record;
  for (void* block : blocks_) ::operator delete(block);
}

std::shared_ptr<stMsg> CRecordPool::take() {
  stMsg* record = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!records_.empty()) {
      record = records_.back();
      records_.pop_back();
    }
  }
  if (record == nullptr) {
    record = new stMsg();
  } else {
    // Copy-assignment keeps the strings' buffers.
    static const stMsg initial;
    *record = initial;
  }
  return std::shared_ptr<stMsg>(record, CRecordPoolReturn{this},
                                CRecordPoolAllocator<stMsg>(shared_from_this()));
}

void CRecordPool::giveBack(stMsg* record) {
  {
    std::lock_guard lock(mutex_);
    if (records_.size() < capacity_) {
      records_.push_back(record);
      return;
    }
  }
  delete record;
}

void* CRecordPool::allocateBlock(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    // Every block has the one size of the control block.
    if (bytes == blockSize_ && !blocks_.empty()) {
      void* block = blocks_.back();
      blocks_.pop_back();
      return block;
    }
  }
  return ::operator new(bytes);
}

void CRecordPool::freeBlock(void* block, std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (blockSize_ == 0) blockSize_ = bytes;
    if (bytes == blockSize_ && blocks_.size() < capacity_) {
      blocks_.push_back(block);
      return;
    }
  }
  ::operator delete(block);
}

std::size_t CRecordPool::idleRecords() {
  std::lock_guard lock(mutex_);
  return records_.size();
}

std::size_t CRecordPool::idleBlocks() {
  std::lock_guard lock(mutex_);
  return blocks_.size();
}
