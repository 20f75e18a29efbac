// The client's run from its command line: help, refused arguments, missing
// resources or display, and an unreachable server all end with a clear word
// and the right exit status.
#include "app/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/command_line.h"
#include "app/local_game.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "net/message_queue.h"
#include "test_support/full_listener.h"
#include "test_support/message_box_recorder.h"
#include "test_support/server_peer.h"

namespace {

namespace fs = std::filesystem;

// After the box of an unreachable server, the way to play without one.
constexpr const char* kLocalHint =
    "quartet: to play against the computer with no server, start 'quartet --local'\n";

// Each test starts from an empty configuration and ends with the queue link dropped and the
// director reset, because these singletons outlive the fixture and would otherwise carry a
// connection, view or value into the next test; boxes is read through count() and boxes() to see
// which message boxes the run raised.
class LaunchTest : public testing::Test {
 protected:
  // Clearing before each test, not after, means values left by an earlier failed test cannot
  // change what runClient reads.
  void SetUp() override { engine::Configuration::getInstance()->clear(); }
  void TearDown() override {
    net::CMessageQueue::getInstance()->disconnect();
    engine::Director::getInstance()->reset();
  }

  // Tests set fields of options first, then call this and read out and err afterwards.
  int run(const std::vector<std::string>& args) { return app::runClient(args, options, out, err); }

  app::stLaunchOptions options;
  std::ostringstream out;
  std::ostringstream err;
  test_support::MessageBoxRecorder boxes;
};

TEST_F(LaunchTest, HelpPrintsTheUsageAndSucceeds) {
  EXPECT_EQ(run({"--help"}), 0);
  // rfind at position 0 only matches at the start, so this checks that the output begins with the
  // usage line while allowing more text after it.
  EXPECT_EQ(out.str().rfind(
                "Usage: quartet [--config FILE] [--timeout SECONDS] [--join CODE] [--help]", 0),
            0u);
  EXPECT_EQ(err.str(), "");
  // A null view shows the run returned before any game window was made.
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
}

TEST_F(LaunchTest, VersionPrintsTheProjectsVersionAndSucceeds) {
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out.str(), std::string("quartet ") + QUARTET_VERSION + "\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
}

TEST_F(LaunchTest, UnknownArgumentsAreRefused) {
  // Refused arguments end with 2, while failures later in start-up end with 1.
  EXPECT_EQ(run({"--fullscreen"}), 2);
  EXPECT_EQ(err.str(),
            "quartet: unknown argument '--fullscreen'\n"
            "Try 'quartet --help' for more information.\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(LaunchTest, AMissingConfigurationFileIsNamed) {
  EXPECT_EQ(run({"--config", "/nonexistent/other.plist"}), 1);
  EXPECT_EQ(err.str(), "quartet: can not find '/nonexistent/other.plist'\n");
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
  // The missing file is reported on err only; no message box is raised for it.
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LaunchTest, NoDisplayIsSaidPlainly) {
  // A non-empty string from checkDisplay makes the run fail, and that string is appended after the
  // colon in the line checked below.
  options.checkDisplay = [] { return std::string("no display named"); };
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(err.str(), "quartet: can not open the game window: no display named\n");
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
}

TEST_F(LaunchTest, AnUnreachableServerFailsTheRun) {
  test_support::ServerPeer peer;
  const std::string port = std::to_string(peer.port());
  // Opening and then closing the listener gives a loopback port nothing listens on, so the connect
  // is refused.
  peer.closeListener();
  // The pid in the name keeps parallel test processes from writing the same file.
  const fs::path config =
      fs::temp_directory_path() / ("quartet_launch_" + std::to_string(::getpid()) + ".plist");
  {
    std::ofstream file(config);
    file << "<plist><dict><key>host</key><string>127.0.0.1</string>"
         << "<key>port</key><string>" << port << "</string></dict></plist>\n";
  }
  EXPECT_EQ(run({"--config", config.string()}), 1);
  // Removed before the assertions, since a failing ASSERT_EQ returns from the test and would leave
  // the file behind.
  fs::remove(config);
  // ASSERT rather than EXPECT, so boxes()[0] is never read when no box was recorded.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "连接服务器失败！请检查网络是否正常。");
}

// Without --config the user's own file under $XDG_CONFIG_HOME comes first;
// --timeout bounds the attempt.
class UserConfigTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // The pointer from std::getenv may be invalidated by the setenv below, so its text is copied
    // into savedXdg_ at once.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    if (saved != nullptr) savedXdg_ = saved;
    home_ = fs::temp_directory_path() / ("quartet_xdg_" + std::to_string(::getpid()));
    fs::create_directories(home_ / "quartet");
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  // Puts XDG_CONFIG_HOME back, or unsets it when it was absent, so later tests see the environment
  // as it was.
  void TearDown() override {
    if (savedXdg_) {
      ::setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(home_);
    // --timeout changes the queue singleton's connect timeout, 300 ms in
    // AnUnansweredServerIsGivenUpAfterTheTimeout, and the singleton keeps it unless reset here.
    net::CMessageQueue::getInstance()->setConnectTimeout(net::kDefaultConnectTimeout);
    LaunchTest::TearDown();
  }
  void writeUserConfig(const std::string& host, std::uint16_t port) {
    std::ofstream(home_ / "quartet" / "strings.plist")
        << "<plist><dict><key>host</key><string>" << host << "</string>"
        << "<key>port</key><string>" << port << "</string></dict></plist>\n";
  }
  // The run's exit status and what it printed on standard error.
  std::pair<int, std::string> runCapturing(const std::vector<std::string>& args) {
    // The connection-failure lines checked with this go to the process's standard error, not to
    // err, so they are captured here; err stays separate, as ALocalGameThatCanNotStartSaysSoOnce
    // shows with an empty capture.
    testing::internal::CaptureStderr();
    const int status = run(args);
    return {status, testing::internal::GetCapturedStderr()};
  }

  fs::path home_;
  std::optional<std::string> savedXdg_;
};

TEST_F(UserConfigTest, TheUserFileNamesTheServer) {
  test_support::ServerPeer closed;
  const std::uint16_t port = closed.port();
  closed.closeListener();
  writeUserConfig("localhost", port);
  const auto [status, line] = runCapturing({});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, "quartet: can not connect to 'localhost' port " + std::to_string(port) +
                      ": connection refused\n" + kLocalHint);
  // Comparing the whole vector checks both that exactly one box was shown and its text and title.
  EXPECT_EQ(boxes.boxes(), std::vector<test_support::RecordedBox>(
                               {{"连接服务器失败！请检查网络是否正常。", "错误"}}));
}

TEST_F(UserConfigTest, TheCommandLineFileComesFirst) {
  // The user file gives port 1 and the named file gives no port; the expected 9999 and host
  // 127.0.0.5.1 show the named file was read and the user file's values were not.
  writeUserConfig("localhost", 1);
  const fs::path config = home_ / "named.plist";
  // The host has five dotted parts, so it is refused as not an IPv4 address rather than failing on
  // the network.
  std::ofstream(config) << "<plist><dict><key>host</key><string>127.0.0.5.1</string>"
                        << "</dict></plist>\n";
  const auto [status, line] = runCapturing({"--config", config.string()});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, std::string("quartet: can not connect to '127.0.0.5.1' port 9999: not an IPv4 "
                              "address\n") +
                      kLocalHint);
}

TEST_F(UserConfigTest, AnUnansweredServerIsGivenUpAfterTheTimeout) {
  test_support::FullListener unanswered;
  // Guards that the listener really leaves connects unanswered; otherwise the connect could
  // succeed and the timeout would never be reached.
  ASSERT_TRUE(unanswered.full());
  writeUserConfig("127.0.0.1", unanswered.port());
  // "0.3" seconds is kept as 300 ms, as the last check reads back from the queue.
  const auto [status, line] = runCapturing({"--timeout", "0.3"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, "quartet: can not connect to '127.0.0.1' port " +
                      std::to_string(unanswered.port()) + ": timed out\n" + kLocalHint);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(net::CMessageQueue::getInstance()->connectTimeout(), std::chrono::milliseconds(300));
}

// The local game's server can not listen: said once, in the box and in a
// line, and start-up ends without trying to connect.
TEST_F(UserConfigTest, ALocalGameThatCanNotStartSaysSoOnce) {
  // Keeping this peer alive keeps its port taken, so the local server's listen on it fails.
  test_support::ServerPeer taken;
  options.localServer.port = taken.port();
  const auto [status, line] = runCapturing({"--local"});
  EXPECT_EQ(status, 1);
  const std::string said = err.str();
  // Only the prefix is checked, because the reason after the last ": " comes from the system and
  // may vary.
  EXPECT_EQ(said.rfind("quartet: can not start the local game: cannot listen on 127.0.0.1:" +
                           std::to_string(taken.port()) + ": ",
                       0),
            0u)
      << said;
  // Exactly one newline means the failure was said in one line, not repeated.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(line, "");
  EXPECT_EQ(boxes.boxes(),
            std::vector<test_support::RecordedBox>({{"无法启动本地游戏！", "错误"}}));
}

// The level of a local game: the command line's, else the configuration's.
TEST_F(UserConfigTest, ALocalGamePlaysAtTheLevelAskedFor) {
  struct Case {
    std::vector<std::string> args;
    const char* configured;  // the key's value, or null for none
    const char* level;
    const char* line;
  };
  // Rows: no key gives hard; a configured level is used; the command line's level wins over the
  // configuration's; an unknown configured value falls back to hard with one warning line.
  const Case cases[] = {
      {{"--local"}, nullptr, "hard", ""},
      {{"--local"}, "easy", "easy", ""},
      {{"--local", "--bot-level", "normal"}, "easy", "normal", ""},
      {{"--local"},
       "genius",
       "hard",
       "quartet: the configuration's 'bot-level' is 'genius', not a level of the computer "
       "players; they play at hard\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.configured ? c.configured : ""));
    // Opening with the default mode truncates, so each case replaces the previous case's file.
    std::ofstream file(home_ / "quartet" / "strings.plist");
    file << "<plist><dict>";
    if (c.configured) file << "<key>bot-level</key><string>" << c.configured << "</string>";
    file << "</dict></plist>\n";
    // Closed so the text is flushed before loadConfigFile reads it.
    file.close();
    // The configuration is loaded after the game is built and before start(), so the configured
    // level is expected to be taken up after construction.
    app::CLocalGame game(app::parseCommandLine(c.args).botLevel, err);
    ASSERT_TRUE(engine::Configuration::getInstance()->loadConfigFile(
        (home_ / "quartet" / "strings.plist").string()));
    ASSERT_TRUE(game.start());
    EXPECT_EQ(game::botLevelName(game.level()), std::string(c.level));
    // After start, the configuration's port must equal the local server's, so a client reading
    // port from the configuration reaches that server.
    EXPECT_EQ(engine::Configuration::getInstance()->getValue("port").asString(),
              std::to_string(game.port()));
    EXPECT_EQ(err.str(), c.line);
    // Cleared so each case's warning line is checked on its own.
    err.str("");
  }
}

// Started where no resources are, and with the program's folder emptied of
// them, the client says which file it lacks.
TEST_F(LaunchTest, MissingBundledResourcesAreNamed) {
  const fs::path original = fs::current_path();
  const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
  const fs::path empty =
      fs::temp_directory_path() / ("quartet_empty_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  fs::current_path(empty);
  // With the working folder and the only search path both empty, no bundled resource can be found.
  engine::FileUtils::getInstance()->setSearchPaths({empty.string()});

  // With nothing found, config/strings.plist is the file reported missing.
  EXPECT_EQ(app::missingResource(""), "config/strings.plist");
  const int status = run({});

  // Restored before the expectations, so a failing check cannot leave the working folder and
  // search paths changed for later tests.
  fs::current_path(original);
  engine::FileUtils::getInstance()->setSearchPaths(paths);
  fs::remove_all(empty);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str().rfind("quartet: can not find 'config/strings.plist' beside the program", 0),
            0u)
      << err.str();
}

TEST_F(LaunchTest, TheBundledResourcesAreFoundFromAnyDirectory) {
  const fs::path original = fs::current_path();
  // From the temporary folder, an empty result shows resources are found relative to the program
  // rather than the working folder.
  fs::current_path(fs::temp_directory_path());
  const std::string missing = app::missingResource("");
  fs::current_path(original);
  EXPECT_EQ(missing, "");
}

}  // namespace
