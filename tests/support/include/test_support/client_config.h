// Points the client's configuration (keys "host" and "port") at a peer,
// with the link's services on the engine as the client installs them.
#pragma once

#include "test_support/server_peer.h"

namespace test_support {

void configureClient(const ServerPeer& peer);

}  // namespace test_support
