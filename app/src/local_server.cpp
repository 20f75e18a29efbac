// The in-process table server and its thread.
#include "app/local_server.h"

#include <exception>
#include <utility>

namespace app {

CLocalServer::CLocalServer(stLocalServerOptions options,
                           std::function<void(const std::string&)> onStopped)
    : options_(std::move(options)), onStopped_(std::move(onStopped)) {
  if (!options_.serve) options_.serve = [](server::CServer& s) { s.run(); };
}

CLocalServer::~CLocalServer() {
  stop();
}

bool CLocalServer::start(std::string& error) {
  server::stServerOptions options;
  options.host = "127.0.0.1";
  options.port = options_.port;
  options.bots = true;
  options.botLevel = options_.botLevel;
  options.botDelay = options_.botDelay;
  options.showcases = options_.showcases;
  options.quiet = true;  // the terminal is the player's, not a server log
  auto created = std::make_unique<server::CServer>(options);
  if (!created->listen(error)) return false;
  port_ = created->port();
  server_ = std::move(created);
  thread_ = std::thread(&CLocalServer::serve, this);
  return true;
}

void CLocalServer::serve() {
  std::string reason;
  try {
    options_.serve(*server_);
    reason = "it ended by itself";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "an unknown error";
  }
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  // Destroying the server closes its connections and its listener at once,
  // without running what was left in its queue: the client sees the end
  // rather than waiting for answers that will not come.
  server_.reset();
  lock.unlock();
  if (onStopped_) onStopped_(reason);
}

void CLocalServer::setBotLevel(game::BotLevel level) {
  std::lock_guard lock(mutex_);
  options_.botLevel = level;
  if (server_) server_->setBotLevel(level);
}

void CLocalServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (server_) server_->stop();
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace app
