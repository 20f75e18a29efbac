// Keeps each finished game in the store on a thread of its own, so that the
// window never waits for the disk. The database is opened there too (made
// only when the first game is kept); why it is off, if it is, is told once
// on the error stream and can be asked for from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "records/record_store.h"

namespace records {

class CRecordKeeper {
 public:
  // Opens the database at `path` on the keeper's thread; `err` hears one line
  // when the records are off, from that thread.
  CRecordKeeper(std::string path, std::ostream& err, stStoreOptions options = {});
  // Writes what is queued, then ends the thread.
  ~CRecordKeeper();
  CRecordKeeper(const CRecordKeeper&) = delete;
  CRecordKeeper& operator=(const CRecordKeeper&) = delete;

  // Queues one game; returns at once.
  void keep(stRecordSummary summary, std::string recordJson);
  // Waits until every game queued so far is written or given up.
  void flush();
  // kNone until the database turns out unusable.
  StoreProblem problem() const;
  // Games written since start.
  std::int64_t written() const;
  const std::string& path() const { return path_; }

 private:
  struct stJob {
    stRecordSummary summary;
    std::string json;
  };
  void run();
  void report(StoreProblem problem);

  const std::string path_;
  std::ostream& err_;
  const stStoreOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<stJob> jobs_;                      // under mutex_
  bool busy_ = false;                           // under mutex_: a job is being written
  bool opened_ = false;                         // under mutex_
  bool stopping_ = false;                       // under mutex_
  StoreProblem problem_ = StoreProblem::kNone;  // under mutex_
  std::int64_t written_ = 0;                    // under mutex_
  std::thread thread_;
};

}  // namespace records
