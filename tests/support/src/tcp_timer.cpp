// Lines of /proc/net/tcp: "sl local rem st tx:rx tr:when ...", addresses as
// hexadecimal ADDRESS:PORT and the timer's time left in hundredths of a second.
#include "test_support/tcp_timer.h"

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {
namespace {

std::uint16_t portOf(const std::string& address) {
  return static_cast<std::uint16_t>(std::stoul(address.substr(address.find(':') + 1), nullptr, 16));
}

}  // namespace

std::optional<stTcpTimer> tcpTimerOf(std::uint16_t localPort, std::uint16_t remotePort) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer)) continue;
    if (portOf(local) != localPort || portOf(remote) != remotePort) continue;
    const std::size_t colon = timer.find(':');
    stTcpTimer found;
    found.kind = static_cast<TcpTimer>(std::stoi(timer.substr(0, colon), nullptr, 16));
    found.secondsLeft = double(std::stoul(timer.substr(colon + 1), nullptr, 16)) / 100.0;
    return found;
  }
  return std::nullopt;
}

}  // namespace test_support
