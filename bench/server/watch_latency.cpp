// The players' relay latency at a table with 1,000 watchers, against the same
// table without them, in one run over loopback: the time from sending a play
// until all four seats have read its relay. Then one watcher stops reading:
// it is let go at its budget while the table keeps its pace.
// The watchers are read, every byte, on a thread at the lowest CPU priority
// (SCHED_IDLE): on remote machines they would take none of the server's.
//   server_watch_latency [--watchers N] [--samples N] [--pace-ms MS] [--stall 0]
// --pace-ms: the wait between plays (0: as fast as the server answers);
// --stall 0 leaves out the watcher that stops reading.
#include <sys/epoll.h>
#include <unistd.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "server/server.h"
#include "table_driver.h"

namespace {

using bench::Clock;
using bench::CTableDriver;

struct stFigures {
  double p50 = 0, p99 = 0, max = 0;
};

// `samples` relays of plays `pace` apart, the ends of games left out.
stFigures measure(CTableDriver& table, int samples, std::chrono::microseconds pace) {
  std::vector<double> us;
  while (int(us.size()) < samples) {
    if (double v = table.step(); v >= 0) us.push_back(v);
    if (pace.count() > 0) std::this_thread::sleep_for(pace);
  }
  std::sort(us.begin(), us.end());
  auto pct = [&](double p) { return us[std::min(us.size() - 1, std::size_t(p * us.size()))]; };
  return {pct(0.5), pct(0.99), us.back()};
}

void print(const char* what, const stFigures& f) {
  std::printf("%-34s p50 %8.1f  p99 %8.1f  max %8.1f us\n", what, f.p50, f.p99, f.max);
}

// Reads and drops everything the watchers are sent, on a thread of its own
// that runs only when nothing else wants the CPU.
class CDrain {
 public:
  explicit CDrain(std::vector<int> fds) : fds_(std::move(fds)), thread_([this] { run(); }) {}
  ~CDrain() {
    stop_ = true;
    thread_.join();
  }
  long long bytes() const { return bytes_; }

 private:
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> bytes_{0};
  std::thread thread_;

  void run() {
    const sched_param idle{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0)
      std::fprintf(stderr, "the watchers' reader keeps its priority\n");
    // epoll rather than poll: a poll over a thousand sockets is a long
    // stretch in the kernel that the server's threads would wait behind.
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (int fd : fds_) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.fd = fd;
      ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &e);
    }
    epoll_event ready[64];
    char buffer[65536];
    while (!stop_) {
      const int n = ::epoll_wait(ep, ready, 64, 50);
      for (int i = 0; i < n; ++i) {
        const ssize_t got = ::recv(ready[i].data.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) bytes_ += got;
        if (got == 0) ::epoll_ctl(ep, EPOLL_CTL_DEL, ready[i].data.fd, nullptr);
      }
    }
    ::close(ep);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int watchers = 1000, samples = 3000, paceMs = 0, stall = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--watchers")) watchers = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--samples")) samples = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pace-ms")) paceMs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--stall")) stall = std::atoi(argv[i + 1]);
  }
  const std::chrono::microseconds pace = std::chrono::milliseconds(paceMs);

  server::stServerOptions options;
  options.port = 0;
  options.seed = 1;
  options.turnTimeout = 1e5;
  options.readyTimeout = 1e5;
  options.maxClients = std::size_t(watchers) + 32;
  options.maxPerAddress = options.maxClients;
  options.maxWatchersPerTable = watchers + 1;
  options.maxWatchers = watchers + 1;
  options.unreadTimeout = 1e5;  // the budget, not the time, lets the stalled one go
  server::CServer srv(options);
  std::mutex logMutex;
  int dropped = 0;
  srv.setLog([&](const std::string& line) {
    std::lock_guard lock(logMutex);
    if (line.find("not reading its messages") != std::string::npos) ++dropped;
  });
  std::string error;
  if (!srv.listen(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  srv.start();

  CTableDriver table;
  table.desk = 1;
  for (int s = 0; s < 4; ++s) {
    auto c = std::make_unique<CTestClient>(srv.port());
    c->send(R"({"opt":"add"})");
    if (!c->receiveKind("add")) return 1;
    table.seats.push_back(std::move(c));
  }
  if (!table.begin()) return 1;
  for (int i = 0; i < 200; ++i) table.step();  // warm-up

  std::printf("one table, %d samples a phase, %d ms between plays\n", samples, paceMs);
  const stFigures alone = measure(table, samples, pace);
  print("without watchers", alone);

  std::vector<std::unique_ptr<CTestClient>> audience;
  std::vector<int> fds;
  for (int i = 0; i < watchers; ++i) {
    auto c = std::make_unique<CTestClient>(srv.port());
    c->send(R"({"opt":"hello","ext":1})");
    c->send(R"({"opt":"watch","desk":1})");
    if (!c->receiveKind("watch")) {
      std::fprintf(stderr, "watcher %d refused\n", i);
      return 1;
    }
    fds.push_back(c->fd());
    audience.push_back(std::move(c));
  }
  stFigures watched;
  {
    CDrain drain(fds);
    watched = measure(table, samples, pace);
    print(("with " + std::to_string(watchers) + " watchers").c_str(), watched);
    std::printf("p99 with / without watchers: %.2f\n", watched.p99 / alone.p99);
    {
      std::lock_guard lock(logMutex);
      std::printf("watchers let go meanwhile: %d\n", dropped);
      dropped = 0;
    }

    if (stall) {
      // One more watcher that never reads, with a small receive buffer.
      CTestClient stalled(srv.port(), 4096);
      stalled.send(R"({"opt":"hello","ext":1})");
      stalled.send(R"({"opt":"watch","desk":1})");
      const auto began = Clock::now();
      stFigures withStalled;
      int phases = 0;
      for (; phases < 50; ++phases) {
        withStalled = measure(table, 500, pace);
        std::lock_guard lock(logMutex);
        if (dropped > 0) break;
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
      std::printf("a watcher that stops reading: %s after %d plays (%.1f s)\n",
                  dropped ? "dropped" : "NOT dropped", (phases + 1) * 500, seconds);
      print("meanwhile, the last 500 plays", withStalled);
    }
    std::printf("watchers read %.1f MB\n", double(drain.bytes()) / 1e6);
  }
  srv.stop();
  return !stall || dropped > 0 ? 0 : 2;
}
