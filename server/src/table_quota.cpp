/*
 * Counts tables held overall and per address: take refuses past either cap and counts the refusal,
 * give returns one.
 */
#include "server/table_quota.h"

namespace server {

bool CTableQuota::take(const std::string& address) {
  std::size_t& mine = byAddress_[address];
  if (held_ >= total_ || mine >= perAddress_) {
    // Erases the zero entry operator[] just created.
    if (mine == 0) byAddress_.erase(address);
    ++refused_;
    return false;
  }
  ++mine;
  ++held_;
  return true;
}

void CTableQuota::give(const std::string& address) {
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  --held_;
  if (--it->second == 0) byAddress_.erase(it);
}

}  // namespace server
