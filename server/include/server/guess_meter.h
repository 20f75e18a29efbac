// Wrong table codes from one address: a few a minute are read, later ones
// are refused unread, so guessing a code costs the guesser years and the
// server nothing.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace server {

class CGuessMeter {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // `perMinute` wrong codes a minute, all of them at once at most.
  explicit CGuessMeter(int perMinute) : perMinute_(perMinute) {}

  // True while `address` may have a code read.
  bool allows(const std::string& address, TimePoint now);
  // A code from `address` named no table.
  void wrong(const std::string& address, TimePoint now);
  // Addresses whose allowance is whole again are forgotten.
  void forgetIdle(TimePoint now);
  std::size_t addresses() const { return spent_.size(); }

 private:
  struct stSpent {
    double guesses = 0;  // wrong codes not yet forgiven
    TimePoint at;
  };
  int perMinute_;
  std::map<std::string, stSpent> spent_;

  // Forgives what the time since the last look allows.
  double spentBy(stSpent& spent, TimePoint now) const;
};

}  // namespace server
