// Keep-alive options on POSIX sockets.
#include "net/liveness.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "protocol/limits.h"

namespace net {

// The && chain stops at the first option the system refuses, leaving the options before it set.
// The protocol limits give the idle seconds before the first probe, the seconds between probes and
// how many unanswered probes end the connection.
bool enableKeepAlive(int socket) {
  const int on = 1;
  const int idle = protocol::kKeepAliveIdleSeconds;
  const int interval = protocol::kKeepAliveIntervalSeconds;
  const int probes = protocol::kKeepAliveProbes;
  return ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
         ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
}

}  // namespace net
