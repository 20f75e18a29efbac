// Resolution and a connect bounded by a time-out, on POSIX sockets.
#include "net/connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "protocol/limits.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// One resolved address to try: storage is large enough for an IPv4 or an IPv6 address, and length
// is how many of its bytes connect() must read.
struct stAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// Maps the errno of a failed attempt to a cause. For example, ECONNREFUSED gives kRefused,
// ENETDOWN gives kUnreachable, and any unlisted code such as EACCES gives kOther, with the errno
// kept by the caller.
ConnectFailure failureOfErrno(int error) {
  switch (error) {
    case ECONNREFUSED:
      return ConnectFailure::kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
      return ConnectFailure::kUnreachable;
    case ETIMEDOUT:
      return ConnectFailure::kTimedOut;
    default:
      return ConnectFailure::kOther;
  }
}

bool isDigitsAndDots(const std::string& text) {
  return text.find_first_not_of("0123456789.") == std::string::npos;
}

// The addresses to try, or the failure that leaves none.
stConnectResult resolve(const std::string& host, std::uint16_t port,
                        std::vector<stAddress>& addresses) {
  stConnectResult result;
  if (host.empty()) {
    result.failure = ConnectFailure::kNoHost;
    return result;
  }
  // inet_addr gives the address already in network byte order, so it goes into sin_addr as it is,
  // while the port still needs htons.
  const in_addr_t v4 = inet_addr(host.c_str());
  if (v4 != INADDR_NONE) {
    stAddress address;
    auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = v4;
    address.length = sizeof(sockaddr_in);
    addresses.push_back(address);
    return result;
  }
  // No name is all digits and dots: such a text is a mistyped address, not a
  // question for the resolver.
  if (isDigitsAndDots(host)) {
    result.failure = ConnectFailure::kBadAddress;
    return result;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is the decimal port just parsed, so AI_NUMERICSERV keeps the resolver from looking
  // up a service name.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (code != 0) {
    // A name that does not exist, a resolver that cannot answer now and a name without addresses
    // all count as not found; any other code is kOther.
    const bool notFound = code == EAI_NONAME || code == EAI_AGAIN || code == EAI_FAIL ||
                          code == EAI_NODATA || code == EAI_ADDRFAMILY;
    result.failure = notFound ? ConnectFailure::kNameNotFound : ConnectFailure::kOther;
    // With EAI_SYSTEM the cause is in errno, so that is stored; other codes are stored as they
    // are, and connectFailureText chooses strerror or gai_strerror by sign.
    result.error = code == EAI_SYSTEM ? errno : code;
    return result;
  }
  // Frees the list on every return after a successful lookup.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // An entry too long for sockaddr_storage is skipped instead of copied; if every entry is
    // skipped, the name counts as not found.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    stAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  if (addresses.empty()) result.failure = ConnectFailure::kNameNotFound;
  return result;
}

// One attempt, waiting at most until `deadline`; the socket or the errno.
int attempt(const stAddress& address, Clock::time_point deadline, int& error) {
  // Non-blocking, so connect returns at once with EINPROGRESS and poll can bound the wait by the
  // deadline.
  const int fd =
      ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    error = errno;
  }
  // Each pass recomputes the time left, rounded up. For example, 0.4 ms left polls for 1 ms
  // instead of 0. A poll that times out loops until nothing is left, which gives ETIMEDOUT. Once
  // the socket is writable, SO_ERROR holds the outcome: 0 ends the loop connected.
  while (error == EINPROGRESS || error == EINTR) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      error = ETIMEDOUT;
      break;
    }
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    // An interrupted poll keeps the pending error and waits again; any other poll error replaces
    // it and ends the loop.
    if (ready < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    if (ready == 0) continue;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return -1;
  }
  // The link reads and writes in blocking mode.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

// Only decimal digits are accepted, and the bound is checked after each digit, so a long text
// stops early. For example, "08080" gives 8080, while "65536", "0", "+80" and " 80" give nullopt.
std::optional<std::uint16_t> parsePort(const std::string& text) {
  if (text.empty()) return protocol::kServerPort;
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

stConnectResult connectToServer(const std::string& host, const std::string& portText,
                                std::chrono::milliseconds timeout) {
  // The deadline is fixed before resolving, so the lookup's time is taken from what the attempts
  // may use, and every address shares the one deadline.
  const Clock::time_point deadline = Clock::now() + timeout;
  stConnectResult result;
  const std::optional<std::uint16_t> port = parsePort(portText);
  if (!port) {
    result.failure = ConnectFailure::kBadPort;
    return result;
  }
  std::vector<stAddress> addresses;
  result = resolve(host, *port, addresses);
  if (result.failure != ConnectFailure::kNone) return result;
  // Addresses are tried in the resolver's order, and each failure replaces the last. For example,
  // an unreachable IPv6 address followed by a refused IPv4 one yields kRefused; a time-out stops
  // the loop, since the shared deadline has passed.
  for (const stAddress& address : addresses) {
    int error = 0;
    result.socket = attempt(address, deadline, error);
    // A fresh result, so no failure recorded for an earlier address stays with the success.
    if (result.socket >= 0) return {result.socket, ConnectFailure::kNone, 0};
    result.failure = failureOfErrno(error);
    result.error = error;
    if (result.failure == ConnectFailure::kTimedOut) break;
  }
  return result;
}

std::string connectFailureText(ConnectFailure failure, int error) {
  switch (failure) {
    case ConnectFailure::kNone:
      return "connected";
    case ConnectFailure::kNoHost:
      return "no host in the configuration";
    case ConnectFailure::kBadAddress:
      return "not an IPv4 address";
    case ConnectFailure::kBadPort:
      return "bad port (not a number 1..65535)";
    case ConnectFailure::kNameNotFound:
      return "name not found";
    case ConnectFailure::kRefused:
      return "connection refused";
    case ConnectFailure::kUnreachable:
      return "unreachable";
    case ConnectFailure::kTimedOut:
      return "timed out";
    case ConnectFailure::kOther:
      break;
  }
  // Reached only for kOther: a positive error is an errno, and anything else is a getaddrinfo
  // code.
  return error > 0 ? std::strerror(error) : ::gai_strerror(error);
}

std::string connectFailureLine(const std::string& host, const std::string& portText,
                               const stConnectResult& result) {
  const std::optional<std::uint16_t> port = parsePort(portText);
  // A port that does not parse is shown quoted as typed, e.g. '99999'; an empty text shows
  // kServerPort's number.
  const std::string shownPort = port ? std::to_string(*port) : "'" + portText + "'";
  return "can not connect to '" + host + "' port " + shownPort + ": " +
         connectFailureText(result.failure, result.error);
}

}  // namespace net
