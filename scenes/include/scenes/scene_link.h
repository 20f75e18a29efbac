// What a scene exchanges with the server, given to it rather than reached
// for: where records come from and where requests go. The client passes the
// link to the server (serverLink); a test can pass records of its own and
// read the requests without a socket.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "protocol/message.h"

// Both scenes take at most one record per tick, ten ticks a second.
inline constexpr float kTickInterval = 0.1f;

struct stSceneLink {
  // The oldest record not yet taken, or null; never waits.
  std::function<std::shared_ptr<stMsg>()> nextRecord;
  // Sends one request.
  std::function<void(const std::string& request)> send;
  // Whether the connection is held; the lobby connects again when it is not.
  std::function<bool()> connected;
  // Connects to the configured server, telling the player when that fails.
  std::function<bool()> connect;

  // The same, a missing service standing for a link without a server: no
  // records, requests dropped, nothing to connect again.
  std::shared_ptr<stMsg> next() const { return nextRecord ? nextRecord() : nullptr; }
  void sendRequest(const std::string& request) const {
    if (send) send(request);
  }
  bool isConnected() const { return connected ? connected() : true; }
  bool reconnect() const { return connect ? connect() : false; }
};

// The process's connection to the game server.
stSceneLink serverLink();
