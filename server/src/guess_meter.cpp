/*
 * Meters wrong guesses per address. Each wrong guess adds one to a count that drains at
 * `perMinute_` per minute. `allows` holds while one more guess would keep the count at or under
 * `perMinute_`; an address with no entry is allowed, and asking does not create an entry.
 */
#include "server/guess_meter.h"

#include <algorithm>
#include <iterator>

namespace server {
namespace {

// Past this many addresses, those whose allowance is whole again go.
constexpr std::size_t kAddressesKept = 4096;

}  // namespace

double CGuessMeter::spentBy(stSpent& spent, TimePoint now) const {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - spent.at).count();
  // Example: with `perMinute_` 5, a count of 3 and 30 seconds gone, the count is 3 - 0.5 * 5 =
  // 0.5. A clock that goes back drains nothing.
  spent.guesses = std::max(0.0, spent.guesses - std::max(0.0, minutes) * perMinute_);
  spent.at = now;
  return spent.guesses;
}

bool CGuessMeter::allows(const std::string& address, TimePoint now) {
  auto it = spent_.find(address);
  return it == spent_.end() || spentBy(it->second, now) + 1 <= perMinute_;
}

void CGuessMeter::wrong(const std::string& address, TimePoint now) {
  auto [it, added] = spent_.try_emplace(address);
  // A new entry starts its clock now, so nothing drains from a default time.
  if (added) it->second.at = now;
  it->second.guesses = spentBy(it->second, now) + 1;
  if (spent_.size() > kAddressesKept) forgetIdle(now);
}

void CGuessMeter::forgetIdle(TimePoint now) {
  // Each entry is drained up to now as it is walked, and those at zero are erased; the map can
  // stay above the bound while every address is still spending.
  for (auto it = spent_.begin(); it != spent_.end();)
    it = spentBy(it->second, now) <= 0 ? spent_.erase(it) : std::next(it);
}

}  // namespace server
