// `quartet --local` as a user starts it, from a folder of its own with a home
// of its own and no configuration: it opens the lobby on its own server, and
// closing it at any moment, during start-up, in the lobby or while the
// computer players play, ends the whole program with nothing left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/requests.h"
#include "test_client.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The one loopback listener of `pid`: its port, read from the kernel's
// tables (the sockets among its descriptors that listen on 127.0.0.1).
std::optional<std::uint16_t> loopbackListener(pid_t pid) {
  std::vector<std::string> inodes;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fds, ec)) {
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (state != "0A") continue;  // LISTEN
    if (std::find(inodes.begin(), inodes.end(), inode) == inodes.end()) continue;
    EXPECT_EQ(local.substr(0, 8), "0100007F") << "listens beyond 127.0.0.1: " << local;
    return static_cast<std::uint16_t>(std::stoul(local.substr(9), nullptr, 16));
  }
  return std::nullopt;
}

// One run of the real program with `args`, started in an empty folder with an
// empty home, on SDL's dummy video driver.
class LocalProgram {
 public:
  explicit LocalProgram(const std::vector<std::string>& args) {
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("quartet_local_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "cwd");
    std::vector<std::string> env = {"HOME=" + (root_ / "home").string(), "SDL_VIDEODRIVER=dummy",
                                    "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText = {QUARTET_EXE};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path log = root_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, (root_ / "cwd").c_str());
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0600);
    if (posix_spawn(&pid_, QUARTET_EXE, &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~LocalProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }
  pid_t pid() const { return pid_; }

  // The port of its server once it listens; nothing if it does not within 20 s.
  std::optional<std::uint16_t> waitForListener() const {
    for (int i = 0; i < 2000; ++i) {
      if (auto port = loopbackListener(pid_)) return port;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // Closes the program as its window's close does (SDL turns the signal into
  // the same quit event) and waits for its end; the exit status, or -1 when
  // it is still running after 20 s (a hang, not a speed measure).
  int close() {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  std::string err() const {
    std::ifstream in(root_ / "stderr");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the program left in its home and its working folder.
  std::vector<std::string> written() const {
    std::vector<std::string> files;
    for (const char* folder : {"home", "cwd"})
      for (const auto& e : fs::recursive_directory_iterator(root_ / folder))
        files.push_back(e.path().lexically_relative(root_).string());
    return files;
  }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

// The online count of a query reply.
int onlineOf(const std::string& reply) {
  std::smatch m;
  if (!std::regex_search(reply, m, std::regex(R"re("online":"?(\d+))re"))) return -1;
  return std::stoi(m[1]);
}

TEST(LocalGameProcess, OpensTheLobbyOnItsOwnServer) {
  LocalProgram program({"--local"});
  ASSERT_GT(program.pid(), 0);
  const auto port = program.waitForListener();
  ASSERT_TRUE(port) << program.err();
  // The program's own client is the other one online.
  CTestClient visitor(*port);
  int online = -1;
  for (int i = 0; i < 200 && online != 2; ++i) {
    ASSERT_TRUE(visitor.send(protocol::onlineQueryRequest()));
    const auto reply = visitor.receiveKind("query");
    ASSERT_TRUE(reply);
    online = onlineOf(*reply);
    if (online != 2) std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(online, 2);
  EXPECT_EQ(program.close(), 0);
  EXPECT_TRUE(visitor.closedByPeer(5s));
  EXPECT_EQ(program.err(), "");
  EXPECT_EQ(program.written(), std::vector<std::string>());
}

// Each moment in its own run: as soon as its server listens (the client may
// not have connected yet), in the lobby, and at a table where a visitor has
// made the computer players start a game, while they play.
TEST(LocalGameProcess, ClosingAtAnyMomentEndsTheProgram) {
  struct Moment {
    const char* name;
    bool atTable;
    std::chrono::milliseconds after;
  };
  const Moment moments[] = {
      {"as the server listens", false, 0ms}, {"in the lobby", false, 300ms},
      {"as the game starts", true, 0ms},     {"a play later", true, 500ms},
      {"plays later", true, 1300ms},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    LocalProgram program({"--local"});
    ASSERT_GT(program.pid(), 0);
    const auto port = program.waitForListener();
    ASSERT_TRUE(port) << program.err();
    std::optional<CTestClient> visitor;
    if (moment.atTable) {
      visitor.emplace(*port);
      ASSERT_TRUE(visitor->send(protocol::quickJoinRequest()));
      const auto added = visitor->receiveKind("add");
      ASSERT_TRUE(added);
      std::smatch m;
      ASSERT_TRUE(
          std::regex_search(*added, m, std::regex(R"re("desk":"?(\d+)"?,"site":"?(\d+))re")));
      ASSERT_TRUE(visitor->send(protocol::readyRequest(std::stoi(m[1]), std::stoi(m[2]))));
      ASSERT_TRUE(visitor->receiveKind("start"));
    }
    std::this_thread::sleep_for(moment.after);
    EXPECT_EQ(program.close(), 0) << program.err();
    if (visitor) {
      EXPECT_TRUE(visitor->closedByPeer(5s));
    }
    EXPECT_EQ(program.written(), std::vector<std::string>());
  }
}

}  // namespace
