// From the command line to the engine's main loop.
#include "app/launch.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/kept_games.h"
#include "app/local_game.h"
#include "app/user_config.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "net/message_queue.h"
#include "records/record_keeper.h"
#include "resources/resource_names.h"
#include "scenes/game_records.h"
#include "scenes/record_list_scene.h"
#include "scenes/replay_scene.h"
#include "scenes/settings.h"

namespace app {

namespace {
constexpr const char* kBundledConfig = "config/strings.plist";
constexpr const char* kFont = resources::kFontFile;

// Exports from a replay go to the home folder, else where the program started.
std::string exportFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) : std::string(".");
}

// The list of kept games that ends the program when left: the kept games
// alone, with no lobby to go back to.
engine::Layer* keptGamesList() {
  return scenes::CRecordListScene::create([] { engine::Director::getInstance()->end(); },
                                          exportFolder());
}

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
  if (line.version) {
    out << versionText(options.program);
    return 0;
  }
  const std::string recordsPath = records::findRecordsPath();
  if (!line.exportArgs.empty()) {
    return exportKeptGame(line.exportArgs[0], line.exportArgs[1], recordsPath, err);
  }
  // A record that can not be replayed is said before any window opens.
  stReplayChoice replay;
  if (line.replay && !line.replayWhat.empty()) {
    replay = chooseReplay(line.replayWhat, recordsPath);
    if (!replay.record) {
      err << options.program << ": " << replay.error << "\n";
      return 1;
    }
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
  // Every game played or watched is kept, off the window's thread; a replay
  // alone keeps nothing and only reads.
  std::optional<records::CRecordKeeper> keeper;
  if (!line.replay) keeper.emplace(recordsPath, err);
  scenes::installGameRecords({keeper ? &*keeper : nullptr, recordsPath, exportFolder()});
  if (line.replay) {
    delegate.showFirst([&replay]() -> engine::Layer* {
      if (!replay.record) return keptGamesList();
      return scenes::CReplayScene::create(
          std::move(*replay.record), replay.viewSeat, [] { scenes::showLayer(keptGamesList()); },
          exportFolder());
    });
  }
  // The level chosen on the settings screen plays at the next table.
  const int levelListener = scenes::addSettingListener(
      [&local](const scenes::stSetting& setting, const std::string& value) {
        if (!local || std::string_view(setting.key) != scenes::kBotLevelKey) return;
        if (const auto level = game::parseBotLevel(value)) local->changeLevel(*level);
      });
  const int status = engine::Application::getInstance()->run();
  scenes::removeSettingListener(levelListener);
  // Stop the receive thread while everything it touches still exists, rather
  // than leave it to the order of static clean-up; then the local server,
  // whose client has gone.
  net::CMessageQueue::getInstance()->disconnect();
  if (local) local->stop();
  scenes::installGameRecords({});
  return status;
}

}  // namespace app
