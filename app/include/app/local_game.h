// A game against the computer: the in-process table server started at the
// level asked for, and the configuration pointed at it, so that the link
// connects there as to any server.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/local_server.h"
#include "scenes/settings.h"

namespace app {

// The configuration key naming the computer players' level in a local game.
inline constexpr const char* kBotLevelKey = scenes::kBotLevelKey;

class CLocalGame {
 public:
  // `levelName` comes from the command line; when empty, the configuration's
  // key names the level, else kLocalBotLevel applies. Lines for the user go
  // to `err`. `server` holds the rest of the server's options (its level
  // is replaced by the one chosen).
  CLocalGame(std::string levelName, std::ostream& err, stLocalServerOptions server = {});

  // Starts the server and names it in the configuration (read by then); on
  // failure says why, a line on `err` and the box, and returns false.
  bool start();
  // Ends the server and its thread; every connection and the listener close.
  void stop();
  // The port the server listens on, once started.
  std::uint16_t port() const { return server_ ? server_->port() : 0; }
  game::BotLevel level() const { return options_.botLevel; }
  // A level chosen while the game runs: the next table plays at it.
  void changeLevel(game::BotLevel level);

 private:
  game::BotLevel chooseLevel() const;

  std::string levelName_;
  std::ostream& err_;
  stLocalServerOptions options_;
  std::optional<CLocalServer> server_;
};

}  // namespace app
