#include "net/record_pool.h"

#include <new>

namespace net {

// A record and room for its shared-pointer control block.
struct CRecordPool::Slot {
  alignas(std::max_align_t) unsigned char block[64];
  protocol::stMsg record;
};

// Allocates the shared pointer's control block in the record's slot.
template <typename T>
class CRecordPoolAllocator {
 public:
  using value_type = T;
  CRecordPoolAllocator(CRecordPool* pool, CRecordPool::Slot* slot) : pool_(pool), slot_(slot) {}
  template <typename U>
  CRecordPoolAllocator(const CRecordPoolAllocator<U>& other)
      : pool_(other.pool_), slot_(other.slot_) {}

  T* allocate(std::size_t n) { return static_cast<T*>(pool_->allocateBlock(slot_, n * sizeof(T))); }
  // The block goes last, after the record is disposed of: both go back together.
  void deallocate(T* block, std::size_t) { pool_->giveBack(slot_, block); }

  template <typename U>
  bool operator==(const CRecordPoolAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <typename U>
  friend class CRecordPoolAllocator;
  CRecordPool* pool_;
  CRecordPool::Slot* slot_;
};

namespace {

// The deleter leaves the record as it is: it goes back with its block.
struct KeepRecord {
  void operator()(protocol::stMsg*) const {}
};

// Back to the initial values, writing only what differs: the record's memory
// was last read on the other core, and a write would have to take it back.
void resetRecord(protocol::stMsg& record) {
  static const protocol::stMsg initial;
  auto text = [](std::string& field) {
    if (!field.empty()) field.clear();
  };
  auto integer = [](std::int32_t& field, std::int32_t value) {
    if (field != value) field = value;
  };
  text(record.opt);
  text(record.online);
  text(record.name);
  integer(record.desk, initial.desk);
  integer(record.site, initial.site);
  text(record.cards);
  integer(record.per, initial.per);
  text(record.surplus);
  integer(record.now, initial.now);
  integer(record.score, initial.score);
  integer(record.must, initial.must);
  text(record.p0);
  text(record.p1);
  text(record.version);
  for (std::size_t i = 0; i < record.info.size(); ++i) {
    text(record.info[i].name);
    integer(record.info[i].ready, initial.info[i].ready);
    integer(record.info[i].result, initial.info[i].result);
  }
}

}  // namespace

std::shared_ptr<CRecordPool> CRecordPool::create(std::size_t capacity, Reset reset) {
  return std::shared_ptr<CRecordPool>(new CRecordPool(capacity, reset ? reset : resetRecord),
                                      [](CRecordPool* pool) { pool->orphan(); });
}

CRecordPool::CRecordPool(std::size_t capacity, Reset reset) : capacity_(capacity), reset_(reset) {
  spare_.reserve(capacity);
  returned_.reserve(capacity);
}

CRecordPool::~CRecordPool() {
  for (Slot* slot : spare_) delete slot;
  for (Slot* slot : returned_) delete slot;
}

// The owner lets go: the pool ends now, or with the last record to come
// back. The taking thread has stopped taking by then.
void CRecordPool::orphan() {
  bool last;
  {
    std::lock_guard lock(mutex_);
    orphaned_ = true;
    last = givenBack_ == handedOut_;
  }
  if (last) delete this;
}

std::shared_ptr<protocol::stMsg> CRecordPool::take() {
  if (spare_.empty()) {
    std::lock_guard lock(mutex_);
    spare_.swap(returned_);
  }
  Slot* slot = nullptr;
  if (spare_.empty()) {
    slot = new Slot();
  } else {
    slot = spare_.back();
    spare_.pop_back();
    reset_(slot->record);
    // The next slot was last touched on the other core: fetch it while this
    // record is filled, rather than wait for it then.
    if (!spare_.empty()) {
      const char* next = reinterpret_cast<const char*>(spare_.back());
      for (std::size_t offset = 0; offset < sizeof(Slot); offset += 64)
        __builtin_prefetch(next + offset, 1);
    }
  }
  std::shared_ptr<protocol::stMsg> shared;
  try {
    shared = std::shared_ptr<protocol::stMsg>(&slot->record, KeepRecord{},
                                              CRecordPoolAllocator<protocol::stMsg>(this, slot));
  } catch (...) {
    delete slot;
    throw;
  }
  ++handedOut_;
  return shared;
}

void* CRecordPool::allocateBlock(Slot* slot, std::size_t bytes) {
  return bytes <= sizeof slot->block ? slot->block : ::operator new(bytes);
}

void CRecordPool::giveBack(Slot* slot, void* block) {
  if (block != slot->block) ::operator delete(block);
  bool last;
  {
    std::lock_guard lock(mutex_);
    if (returned_.size() < capacity_) {
      returned_.push_back(slot);
      slot = nullptr;
    }
    ++givenBack_;
    last = orphaned_ && givenBack_ == handedOut_;
  }
  delete slot;
  if (last) delete this;
}

std::size_t CRecordPool::idleRecords() {
  std::lock_guard lock(mutex_);
  return spare_.size() + returned_.size();
}

}  // namespace net
