// Points the client's configuration (keys "host" and "port") at a peer.
#pragma once

#include "test_support/server_peer.h"

namespace test_support {

void configureClient(const ServerPeer& peer);

}  // namespace test_support
