// What a scene exchanges with the server, given to it rather than reached
// for: where records come from and where requests go. The client passes the
// link to the server (serverLink); a test can pass records of its own and
// read the requests without a socket.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/connect_attempt.h"
#include "protocol/message.h"

namespace scenes {

// Both scenes take at most one record per tick, ten ticks a second.
inline constexpr float kTickInterval = 0.1f;

struct stSceneLink {
  // The oldest record not yet taken, or null; never waits.
  std::function<std::shared_ptr<protocol::stMsg>()> nextRecord;
  // Sends one request.
  std::function<void(const std::string& request)> send;
  // Whether the connection is held; the lobby connects again when it is not.
  std::function<bool()> connected;
  // Connects to the configured server, telling the player when that fails.
  std::function<bool()> connect;
  // While quiet, losing the connection shows no box: the table says it instead.
  std::function<void(bool quiet)> quietLoss;
  // Starts connecting to the configured server without waiting and without
  // a box; a start while one is under way begins again.
  std::function<void()> connectInBackground;
  // How that attempt stands; kConnected once, when the link holds the new
  // connection.
  std::function<net::ConnectProgress()> connectProgress;
  // Gives up the attempt under way, if any.
  std::function<void()> cancelConnect;

  // The same, a missing service standing for a link without a server: no
  // records, requests dropped, nothing to connect again.
  std::shared_ptr<protocol::stMsg> next() const { return nextRecord ? nextRecord() : nullptr; }
  void sendRequest(const std::string& request) const {
    if (send) send(request);
  }
  bool isConnected() const { return connected ? connected() : true; }
  bool reconnect() const { return connect ? connect() : false; }
  void setQuietLoss(bool quiet) const {
    if (quietLoss) quietLoss(quiet);
  }
  void beginConnect() const {
    if (connectInBackground) connectInBackground();
  }
  net::ConnectProgress pollConnect() const {
    return connectProgress ? connectProgress() : net::ConnectProgress::kIdle;
  }
  void abandonConnect() const {
    if (cancelConnect) cancelConnect();
  }
};

// The process's connection to the game server.
stSceneLink serverLink();

}  // namespace scenes
