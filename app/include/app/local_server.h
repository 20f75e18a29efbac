// The table server with computer players inside the client's own process, for
// a game against the computer with nothing else to start. It listens on the
// loopback address only and serves on a thread of its own, so the computer
// players think there and never in the client's frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "game/bot.h"
#include "server/server.h"

namespace app {

// The strongest level whose decisions stay far below a frame of waiting for
// the player: a hard decision takes a few milliseconds (docs/performance.md).
inline constexpr game::BotLevel kLocalBotLevel = game::BotLevel::kHard;

struct stLocalServerOptions {
  game::BotLevel botLevel = kLocalBotLevel;
  std::uint16_t port = 0;  // 0: the system picks a free one
  // Seconds a computer player waits before it plays, so that a player sees
  // each play.
  double botDelay = server::stServerOptions{}.botDelay;
  // Tables of four computer players kept playing for watching
  // (`quartet --local --watch`); their level is `botLevel`.
  int showcases = 0;
  // Serves until the server is stopped; the default runs it.
  std::function<void(server::CServer&)> serve;
};

class CLocalServer {
 public:
  // `onStopped` hears once, on the server's thread, why the server ended
  // when nobody asked it to; every connection is closed by then.
  CLocalServer(stLocalServerOptions options, std::function<void(const std::string&)> onStopped);
  ~CLocalServer();  // stop()
  CLocalServer(const CLocalServer&) = delete;
  CLocalServer& operator=(const CLocalServer&) = delete;

  // Listens on 127.0.0.1 and starts serving; on failure `error` says why.
  bool start(std::string& error);
  // The port it listens on, once started.
  std::uint16_t port() const { return port_; }
  // The computer players' level at the tables opened from now on.
  void setBotLevel(game::BotLevel level);
  // Closes every connection and the listener and joins the thread; also
  // when never started or already stopped.
  void stop();

 private:
  void serve();

  stLocalServerOptions options_;
  std::function<void(const std::string&)> onStopped_;
  std::mutex mutex_;  // guards server_ between the two threads
  std::unique_ptr<server::CServer> server_;
  std::thread thread_;
  bool stopping_ = false;  // under mutex_
  std::uint16_t port_ = 0;
};

}  // namespace app
