// How many tables with computer players one address, and everyone together,
// may hold at once: each such table costs the server a search a turn.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace server {

class CTableQuota {
 public:
  CTableQuota(std::size_t perAddress, std::size_t total) : perAddress_(perAddress), total_(total) {}

  // Takes a table for `address`; false, counted, at either limit.
  bool take(const std::string& address);
  void give(const std::string& address);

  std::size_t held() const { return held_; }
  std::size_t refused() const { return refused_; }

 private:
  std::size_t perAddress_;
  std::size_t total_;
  std::size_t held_ = 0;
  std::size_t refused_ = 0;
  std::map<std::string, std::size_t> byAddress_;
};

}  // namespace server
