// Opening the TCP connection to the game server: the configured host (dotted
// decimal, a host name or an IPv6 address) is resolved once, and each attempt
// gives up after a time-out instead of the system's minutes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace net {

inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};

enum class ConnectFailure {
  kNone,
  kNoHost,        // the configuration names no host
  kBadAddress,    // digits and dots that are no IPv4 address
  kBadPort,       // not a decimal number 1..65535
  kNameNotFound,  // the name does not resolve
  kRefused,       // nothing listens there
  kUnreachable,   // no route to the host or its network
  kTimedOut,      // no answer within the time-out
  kOther,         // any other system error, kept in `error`
};

struct stConnectResult {
  int socket = -1;  // a connected, blocking socket; -1 on failure
  ConnectFailure failure = ConnectFailure::kNone;
  int error = 0;  // errno or getaddrinfo code behind kOther
};

// The configured port: kServerPort when `text` is empty, else a decimal
// number 1..65535; nullopt otherwise.
std::optional<std::uint16_t> parsePort(const std::string& text);

// Dotted decimal is taken as it is, without resolving; anything else goes
// through the system's resolver, and its addresses are tried in order until
// one answers. `timeout` bounds the attempts together.
stConnectResult connectToServer(const std::string& host, const std::string& portText,
                                std::chrono::milliseconds timeout);

// The cause in a few words: "connection refused", "timed out", ...
std::string connectFailureText(ConnectFailure failure, int error);
// The one terminal line for a failed attempt, without the program's name:
// "can not connect to HOST port PORT: CAUSE".
std::string connectFailureLine(const std::string& host, const std::string& portText,
                               const stConnectResult& result);

}  // namespace net
