// The application delegate: start-up (configuration, window, resolution,
// server connection, sprite frames, lobby) and the background hooks.
#pragma once

#include <functional>
#include <string>

#include "engine/application.h"
#include "engine/scene.h"

namespace app {

class AppDelegate : public engine::Application {
 public:
  // `configFile` replaces the bundled config/strings.plist when not empty.
  explicit AppDelegate(std::string configFile = {});
  ~AppDelegate() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // A local game: `startServer` runs once the configuration is read, before
  // the connection, and names its server there; false ends start-up (it has
  // said why).
  void playLocally(std::function<bool()> startServer) { startServer_ = std::move(startServer); }
  // The lobby watches the server's first table of computer players.
  void watchComputerTable() { watchComputerTable_ = true; }
  // The lobby goes straight to the friends' table of this code.
  void joinTable(std::string code) { joinCode_ = std::move(code); }
  // The kept games alone: `first` makes the first scene's layer in place of
  // the lobby, and no server is connected.
  void showFirst(std::function<engine::Layer*()> first) { first_ = std::move(first); }

 private:
  std::string configFile_;
  std::function<bool()> startServer_;
  bool watchComputerTable_ = false;
  std::string joinCode_;
  std::function<engine::Layer*()> first_;
};

}  // namespace app
