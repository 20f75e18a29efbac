// quartet-server: the reference table server with computer players.
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "server/options.h"
#include "server/record_store.h"
#include "server/records_report.h"
#include "server/server.h"

namespace {

// Descriptors the server needs besides its clients: standard streams, the
// listening socket, the event loop's own.
constexpr rlim_t kSpareDescriptors = 32;

// Raises the descriptor limit to what `maxClients` needs, as far as the hard
// limit allows; returns the number of clients the limit leaves room for.
std::size_t raiseDescriptorLimit(std::size_t maxClients) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return maxClients;
  const rlim_t wanted = rlim_t(maxClients) + kSpareDescriptors;
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= wanted) return maxClients;
  return limit.rlim_cur > kSpareDescriptors ? std::size_t(limit.rlim_cur - kSpareDescriptors) : 1;
}

// Prints the report on the kept games at `path`; the exit status.
int printReport(const std::string& program, const std::string& path) {
  std::string error;
  const std::unique_ptr<server::CRecordStore> store =
      server::CRecordStore::open(path, error, /*readOnly=*/true);
  std::optional<std::vector<server::stKeptGame>> games;
  if (store) games = store->games(error);
  if (!games) {
    std::cerr << program << ": records: " << path << ": " << error << '\n';
    return 1;
  }
  std::cout << server::recordsReport(*games);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A log pipe whose reader has gone must not end the server; the log
  // writer notices the failed write instead.
  std::signal(SIGPIPE, SIG_IGN);
  server::stServerOptions options;
  std::string message;
  // The usage names the program as a user types it, not the path it ran from.
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  switch (server::parseServerOptions(argc, argv, options, message)) {
    case server::OptionsResult::kHelp:
      std::cout << server::serverUsage(program.c_str());
      return 0;
    case server::OptionsResult::kError:
      std::cerr << program << ": " << message << '\n' << server::serverUsage(program.c_str());
      return 2;
    case server::OptionsResult::kRun:
      break;
  }
  if (options.report) return printReport(program, options.records);
  if (const std::size_t room = raiseDescriptorLimit(options.maxClients);
      room < options.maxClients) {
    std::cerr << program << ": the descriptor limit leaves room for " << room << " of the "
              << options.maxClients << " clients asked for; accepting at most " << room << '\n';
    options.maxClients = room;
  }
  server::CServer srv(options);
  if (!srv.listen(message)) {
    std::cerr << program << ": " << message << '\n';
    return 1;
  }
  srv.stopOnSignals();
  std::cerr << "listening on " << srv.address() << ":" << srv.port() << std::endl;
  if (const std::string metrics = srv.metricsAddress(); !metrics.empty())
    std::cerr << "metrics on http://" << metrics << "/metrics" << std::endl;
  srv.run();
  return 0;
}
