// From the command line to the engine's main loop.
#include "app/launch.h"

#include <filesystem>
#include <optional>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/local_game.h"
#include "app/user_config.h"
#include "engine/file_utils.h"
#include "net/message_queue.h"
#include "resources/resource_names.h"

namespace app {

namespace {
constexpr const char* kBundledConfig = "config/strings.plist";
constexpr const char* kFont = resources::kFontFile;
}  // namespace

std::string missingResource(const std::string& configFile) {
  const engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string config = configFile.empty() ? kBundledConfig : configFile;
  for (const std::string& name : {config, std::string(kFont)}) {
    if (!files->isFileExist(name)) return name;
  }
  return {};
}

int runClient(const std::vector<std::string>& args, const stLaunchOptions& options,
              std::ostream& out, std::ostream& err) {
  const stCommandLine line = parseCommandLine(args);
  if (!line.error.empty()) {
    err << options.program << ": " << line.error << "\n"
        << "Try '" << options.program << " --help' for more information.\n";
    return 2;
  }
  if (line.help) {
    out << usageText(options.program);
    return 0;
  }

  // A configuration named on the command line is the user's, relative to
  // where they started the program; without one, the user's own file comes
  // before the bundled one beside the program.
  std::string configFile;
  if (!line.configFile.empty()) {
    std::error_code error;
    configFile = std::filesystem::absolute(line.configFile, error).string();
    if (error) configFile = line.configFile;
  } else {
    configFile = findUserConfig();
  }
  const std::string missing = missingResource(configFile);
  if (!missing.empty()) {
    err << options.program << ": can not find '" << missing << "'";
    if (missing == configFile) {
      err << "\n";
    } else {
      err << " beside the program (" << engine::FileUtils::getExecutableDirectory()
          << ") or in the working directory; the installation is incomplete\n";
    }
    return 1;
  }
  if (options.checkDisplay) {
    const std::string reason = options.checkDisplay();
    if (!reason.empty()) {
      err << options.program << ": can not open the game window: " << reason << "\n";
      return 1;
    }
  }

  if (line.connectTimeout)
    net::CMessageQueue::getInstance()->setConnectTimeout(*line.connectTimeout);
  AppDelegate delegate(configFile);
  delegate.joinTable(line.joinCode);
  std::optional<CLocalGame> local;
  if (line.local) {
    stLocalServerOptions server = options.localServer;
    if (line.watch) {
      server.showcases = 1;
      delegate.watchComputerTable();
    }
    local.emplace(line.botLevel, err, std::move(server));
    delegate.playLocally([&local] { return local->start(); });
  }
  const int status = engine::Application::getInstance()->run();
  // Stop the receive thread while everything it touches still exists, rather
  // than leave it to the order of static clean-up; then the local server,
  // whose client has gone.
  net::CMessageQueue::getInstance()->disconnect();
  if (local) local->stop();
  return status;
}

}  // namespace app
