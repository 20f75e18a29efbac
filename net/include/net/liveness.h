// How the client notices a server that has gone silent without closing the
// connection (its process paused, its machine stopped, a route cut): after a
// while of silence it asks the online query, which the server answers at any
// time; after a longer while the connection is given up as lost.
#pragma once

#include <chrono>

namespace net {

struct stLiveness {
  std::chrono::milliseconds queryAfter{15000};
  std::chrono::milliseconds loseAfter{45000};
};

// Keep-alive on a connected socket with the shared timings; false when the
// system refused one of the options.
bool enableKeepAlive(int socket);

}  // namespace net
