// The kernel's timer on one IPv4 TCP connection of this machine, read from
// /proc/net/tcp: whether keep-alive probing is armed on a socket, and when.
#pragma once

#include <cstdint>
#include <optional>

namespace test_support {

enum class TcpTimer { kNone = 0, kRetransmit = 1, kKeepAlive = 2, kTimeWait = 3, kProbe = 4 };

struct stTcpTimer {
  TcpTimer kind = TcpTimer::kNone;
  double secondsLeft = 0;
};

// The timer of the socket bound to `localPort` and connected to
// `remotePort`; nullopt when no such connection is listed.
std::optional<stTcpTimer> tcpTimerOf(std::uint16_t localPort, std::uint16_t remotePort);

}  // namespace test_support
