// What watchers are sent, written on a thread of its own at a lower CPU
// priority, so that a thousand watchers' writes never stand between a
// player's request and the answer to it. A message for a table's watchers
// is one frame shared by all of them; each watcher's queue holds references
// to it.
//
// Every call is made from the network thread and returns at once; the work
// happens on the writer's thread, in the order of the calls. What the writer
// decides comes back through the events, called on its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/table.h"

namespace server {

using SharedFrame = std::shared_ptr<const std::string>;

struct stWatcherOutputEvents {
  // The connection held more than its budget unread, for longer than the
  // unread time-out, or its write failed; its output here is gone.
  std::function<void(int connection, const std::string& reason)> dropped;
  // Everything queued before release() has been written: the connection's
  // output is the caller's again.
  std::function<void(int connection)> released;
};

class CWatcherOutput {
 public:
  // What a watcher may hold unread before it is let go: it holds up nobody,
  // so far less than a player.
  static constexpr std::size_t kBudgetBytes = 256 * 1024;

  CWatcherOutput(Duration unreadTimeout, stWatcherOutputEvents events);
  ~CWatcherOutput();  // stops and joins the writer
  CWatcherOutput(const CWatcherOutput&) = delete;
  CWatcherOutput& operator=(const CWatcherOutput&) = delete;

  // From now on the connection's output is written here, first `first`
  // (frames already encoded), through `descriptor`: a duplicate of the
  // connection's socket (`v6`: of an IPv6 one), closed here.
  void adopt(int connection, int descriptor, bool v6, std::string first);
  void send(int connection, SharedFrame frame);
  // One frame for many connections, all adopted.
  void broadcast(std::vector<int> connections, SharedFrame frame);
  // Writes what is queued, then hands the connection back (`released`).
  void release(int connection);
  // The connection is closed: what it still had to be sent is dropped.
  void forget(int connection);
  // Stops writing; what is queued is dropped. Callable from any thread.
  void stop();

  std::uint64_t bytesSent() const { return bytesSent_; }

 private:
  struct stImpl;
  std::unique_ptr<stImpl> impl_;
  std::atomic<std::uint64_t> bytesSent_{0};
  std::thread thread_;
};

}  // namespace server
