// Starting the local game and telling the user when it fails.
#include "app/local_game.h"

#include "engine/configuration.h"
#include "engine/message_box.h"
#include "texts/catalogue.h"

namespace app {

CLocalGame::CLocalGame(std::string levelName, std::ostream& err, stLocalServerOptions server)
    : levelName_(std::move(levelName)), err_(err), options_(std::move(server)) {}

// The level comes from the command-line name, then the configuration's kBotLevelKey, then
// kLocalBotLevel. A name that does not parse (even an empty one) falls through silently; only a
// bad configured value is reported.
game::BotLevel CLocalGame::chooseLevel() const {
  if (const auto level = game::parseBotLevel(levelName_)) return *level;
  const engine::Value& configured =
      engine::Configuration::getInstance()->getValue(kBotLevelKey, engine::Value::Null);
  if (configured.isNull()) return kLocalBotLevel;
  const std::string name = configured.asString();
  if (const auto level = game::parseBotLevel(name)) return *level;
  err_ << "quartet: the configuration's '" << kBotLevelKey << "' is '" << name
       << "', not a level of the computer players; they play at "
       << game::botLevelName(kLocalBotLevel) << "\n";
  return kLocalBotLevel;
}

bool CLocalGame::start() {
  // The level is resolved again at each start, from the name and the configuration.
  options_.botLevel = chooseLevel();
  // The link's own box tells the player that the connection ended; this
  // line says why.
  auto onStopped = [this](const std::string& reason) {
    err_ << "quartet: the local game's server stopped (" << reason
         << "); start the program again to play on\n"
         << std::flush;
  };
  // Emplacing replaces any server from an earlier start, destroying it first.
  server_.emplace(options_, onStopped);
  std::string error;
  if (!server_->start(error)) {
    err_ << "quartet: can not start the local game: " << error << "\n";
    engine::MessageBox(std::string(texts::text(texts::TextId::kLocalGameFailed)),
                       std::string(texts::text(texts::TextId::kErrorTitle)));
    return false;
  }
  auto* configuration = engine::Configuration::getInstance();
  // The client is pointed at the loopback address and the port the server got on listening, so it
  // connects only to this server.
  configuration->setValue("host", engine::Value("127.0.0.1"));
  configuration->setValue("port", engine::Value(std::to_string(server_->port())));
  return true;
}

void CLocalGame::changeLevel(game::BotLevel level) {
  options_.botLevel = level;
  // Before start there is no server, and only options_ changes.
  if (server_) server_->setBotLevel(level);
}

void CLocalGame::stop() {
  if (server_) server_->stop();
}

}  // namespace app
