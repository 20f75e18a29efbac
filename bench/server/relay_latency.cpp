// Latency of a play relayed to the four clients of a table while 1,000
// clients are connected over loopback: the server runs in this process on a
// thread of its own; the time runs from sending the play until all four seats
// have read the relay. Optionally other tables play flat out meanwhile, or
// connections from another address guess private tables' codes as fast as
// the server answers (the meter on joins lifted, so nothing holds them back).
//   server_relay_latency [--clients N] [--samples N] [--busy-tables N]
//                        [--guesses N] [--guessers N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/framing.h"
#include "server/server.h"
#include "table_driver.h"
#include "test_client.h"

namespace {

using bench::Clock;
using bench::CTableDriver;
using bench::field;

// Connections from 127.0.0.2 that said hello, each sending wrong codes in
// batches and reading every answer.
struct stGuessing {
  std::atomic<long> sent{0}, read{0}, unread{0};

  void run(std::uint16_t port, long guesses, const std::atomic<bool>& stop) {
    CTestClient c(port, 0, "127.0.0.2");
    c.send(R"({"opt":"hello","ext":1})");
    if (!c.receiveKind("hello")) std::exit(4);
    std::uint32_t x = 12345;
    constexpr int kBatch = 64;
    while (!stop && sent < guesses) {
      std::string batch;
      for (int i = 0; i < kBatch; ++i) {
        std::string code;
        for (int k = 0; k < 6; ++k) {
          x = x * 1664525u + 1013904223u;
          code += "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"[x >> 27];
        }
        batch += protocol::encodeFrame(R"({"opt":"join","code":")" + code + R"("})");
      }
      c.sendRaw(batch);
      sent += kBatch;
      for (int i = 0; i < kBatch; ++i) {
        auto answer = c.receive();
        if (!answer) std::exit(4);
        (field(*answer, "why") == "code" ? read : unread)++;
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int clients = 1000, samples = 3000, busyTables = 0, guessers = 0;
  long guesses = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--clients")) clients = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--samples")) samples = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--busy-tables")) busyTables = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--guesses")) guesses = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--guessers")) guessers = std::atoi(argv[i + 1]);
  }
  clients = std::max(clients, 4 * (1 + busyTables));

  server::stServerOptions options;
  options.port = 0;
  options.quiet = true;
  options.seed = 1;
  options.turnTimeout = 1e5;
  options.readyTimeout = 1e5;
  options.maxClients = std::size_t(clients) + 16;
  // Every client comes from 127.0.0.1, and the idle ones never read.
  options.maxPerAddress = options.maxClients;
  options.unreadTimeout = 1e5;
  if (guesses > 0) {
    guessers = std::max(guessers, 1);
    options.tableRequests = 1e9;
  }
  server::CServer srv(options);
  std::string error;
  if (!srv.listen(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  srv.start();

  // Every client joins; the first tables are the driven ones, the rest sit
  // idle with their connections open.
  std::vector<CTableDriver> tables(1 + busyTables);
  std::vector<std::unique_ptr<CTestClient>> idle;
  for (int i = 0; i < clients; ++i) {
    auto c = std::make_unique<CTestClient>(srv.port());
    if (!c->connected()) {
      std::fprintf(stderr, "connection %d failed\n", i);
      return 1;
    }
    c->send(R"({"opt":"add"})");
    auto add = c->receiveKind("add");
    if (!add) {
      std::fprintf(stderr, "connection %d got no seat\n", i);
      return 1;
    }
    const int desk = std::atoi(field(*add, "desk").c_str());
    if (desk <= int(tables.size())) {
      tables[desk - 1].desk = desk;
      tables[desk - 1].seats.push_back(std::move(c));
    } else {
      idle.push_back(std::move(c));
    }
  }
  for (auto& t : tables)
    if (!t.begin()) return 1;

  std::atomic<bool> stop{false};
  std::thread busy;
  if (busyTables > 0)
    busy = std::thread([&] {
      long steps = 0;
      while (!stop)
        for (int k = 1; k <= busyTables && !stop; ++k, ++steps) tables[k].step();
    });

  stGuessing guessing;
  std::vector<std::thread> guessingThreads;
  for (int g = 0; g < guessers; ++g)
    guessingThreads.emplace_back([&] { guessing.run(srv.port(), guesses, stop); });
  const auto began = Clock::now();

  std::vector<double> us;
  for (int i = 0; i < 200; ++i) tables[0].step();  // warm-up
  // With guessers, every sample falls while they guess, until all are sent.
  while (int(us.size()) < samples || guessing.sent < guesses)
    if (double v = tables[0].step(); v >= 0) us.push_back(v);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  stop = true;
  if (busy.joinable()) busy.join();
  for (auto& t : guessingThreads) t.join();

  std::sort(us.begin(), us.end());
  auto pct = [&](double p) { return us[std::min(us.size() - 1, std::size_t(p * us.size()))]; };
  double sum = 0;
  for (double v : us) sum += v;
  std::printf("clients %d, busy tables %d, samples %zu\n", clients, busyTables, us.size());
  if (guessers > 0)
    std::printf(
        "wrong codes from one address on %d connections: %ld in %.1f s (%.0f/s), %ld read, "
        "%ld refused unread\n",
        guessers, long(guessing.sent), seconds, double(guessing.sent) / seconds,
        long(guessing.read), long(guessing.unread));
  std::printf("relay to 4 clients, us: mean %.1f  p50 %.1f  p90 %.1f  p99 %.1f  max %.1f\n",
              sum / double(us.size()), pct(0.5), pct(0.9), pct(0.99), us.back());
  srv.stop();
  return 0;
}
