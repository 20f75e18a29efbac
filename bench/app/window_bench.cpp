// The real client in a real window (under xvfb-run when there is no display),
// first against `quartet-server --bots` on 127.0.0.1, then as `quartet
// --local` with the server inside it: time from exec to the first presented
// frame, resident memory in the lobby and at the table, CPU while idle and
// while the computer players play, and how long the main loop is busy for
// each frame meanwhile, with the cards' motions off and on side by side.
// Drives the window with xdotool as a player would.
//   window_bench [--runs N] [--seconds S] [--renderer gl|software]
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int run(const std::vector<std::string>& args) {
  pid_t pid = spawn(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

long statusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  }
  return -1;
}

// CPU time of every thread of the process, in seconds (scheduler nanoseconds).
double cpuSeconds(pid_t pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  if (DIR* tasks = opendir(dir.c_str())) {
    while (dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + entry->d_name + "/schedstat");
      double ns = 0;
      if (in >> ns) total += ns * 1e-9;
    }
    closedir(tasks);
  }
  return total;
}

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

bool serverListens(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

struct Started {
  pid_t pid = -1;
  double firstFrame = -1;  // seconds from just before the spawn
  double cpuAtFirstFrame = -1;
  int frameTimes = -1;  // read end of the pipe of the main loop's busy times, or -1
};

// Starts the client with a pipe on which it reports its first frame and,
// when `frameTimes` is set, one on which it reports each frame's busy time.
Started startClient(const std::vector<std::string>& command, bool frameTimes) {
  Started s;
  int fds[2];
  int times[2] = {-1, -1};
  if (pipe(fds) != 0) return s;
  if (frameTimes && pipe(times) == 0) {
    // A full pipe loses lines rather than stalling the client.
    fcntl(times[1], F_SETFL, fcntl(times[1], F_GETFL) | O_NONBLOCK);
    setenv("QUARTET_FRAME_TIMES_FD", std::to_string(times[1]).c_str(), 1);
  }
  setenv("QUARTET_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
  auto start = Clock::now();
  s.pid = spawn(command);
  close(fds[1]);
  if (times[1] >= 0) close(times[1]);
  s.frameTimes = times[0];
  pollfd p{fds[0], POLLIN, 0};
  if (s.pid > 0 && poll(&p, 1, 30000) == 1) {
    char byte;
    if (read(fds[0], &byte, 1) == 1) {
      s.firstFrame = seconds(Clock::now() - start);
      s.cpuAtFirstFrame = cpuSeconds(s.pid);
    }
  }
  close(fds[0]);
  unsetenv("QUARTET_FIRST_FRAME_FD");
  unsetenv("QUARTET_FRAME_TIMES_FD");
  return s;
}

// Collects the busy times the client reports, in microseconds, while it runs.
class FrameTimes {
 public:
  explicit FrameTimes(int fd) : fd_(fd), thread_([this] { collect(); }) {}
  ~FrameTimes() {
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  // Starts a phase: what came before is dropped.
  void restart() {
    std::lock_guard lock(mutex_);
    times_.clear();
  }
  std::vector<double> taken() {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  void collect() {
    if (fd_ < 0) return;
    std::string pending;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {  // ends when the client does
      pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t line;
      while ((line = pending.find('\n')) != std::string::npos) {
        std::lock_guard lock(mutex_);
        times_.push_back(std::atof(pending.substr(0, line).c_str()));
        pending.erase(0, line + 1);
      }
    }
  }

  int fd_;
  std::mutex mutex_;
  std::vector<double> times_;
  std::thread thread_;
};

double cpuPercent(pid_t pid, double span) {
  double cpu = cpuSeconds(pid);
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(span));
  return (cpuSeconds(pid) - cpu) / seconds(Clock::now() - start) * 100;
}

std::string windowOf(pid_t pid) {
  // The window carries the process id; xdotool prints its id.
  std::string out = "/tmp/quartet-window-bench-" + std::to_string(getpid()) + ".id";
  std::string command = "xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " > " +
                        out + " 2>/dev/null";
  run({"timeout", "10", "sh", "-c", command});
  std::ifstream in(out);
  std::string id;
  std::getline(in, id);
  std::remove(out.c_str());
  return id;
}

void click(const std::string& window, int x, int y) {
  run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
       "mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  run({"xdotool", "mouseup", "1"});
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p / 100 * v.size()))];
}

struct Figures {
  std::vector<double> firstFrame, firstCpu;  // ms
  long lobbyKb = 0, tableKb = 0, playingKb = 0, peakKb = 0;
  double lobbyIdle = 0, tableIdle = 0, playing = 0;  // % of a core
  std::vector<double> frameBusy;                     // us, while the computer players play
};

// `runs` start-ups of `command`, then the last client in the lobby, at a
// table, and playing: at the player's turn H raises a play, Enter plays it
// and Space passes when nothing beats, as a player at the keyboard would.
bool measure(const std::vector<std::string>& command, int runs, double span, Figures& f) {
  Started last;
  for (int r = 0; r < runs; ++r) {
    Started s = startClient(command, r + 1 == runs);
    if (s.firstFrame < 0) {
      std::fprintf(stderr, "window_bench: no first frame from the client\n");
      if (s.frameTimes >= 0) close(s.frameTimes);
      stop(s.pid);
      return false;
    }
    f.firstFrame.push_back(s.firstFrame * 1000);
    f.firstCpu.push_back(s.cpuAtFirstFrame * 1000);
    if (r + 1 < runs) {
      stop(s.pid);
    } else {
      last = s;
    }
  }
  pid_t client = last.pid;
  FrameTimes frames(last.frameTimes);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  f.lobbyKb = statusKb(client, "VmRSS:");
  f.lobbyIdle = cpuPercent(client, span);

  std::string window = windowOf(client);
  click(window, 512, 384);  // quick join
  std::this_thread::sleep_for(std::chrono::seconds(2));
  f.tableKb = statusKb(client, "VmRSS:");
  f.tableIdle = cpuPercent(client, span);
  click(window, 512, 768 - 170);  // ready: the computer players deal and play
  std::this_thread::sleep_for(std::chrono::seconds(2));
  frames.restart();
  const double cpu = cpuSeconds(client);
  const auto start = Clock::now();
  while (seconds(Clock::now() - start) < 2 * span) {
    run({"xdotool", "key", "--window", window, "h", "Return", "space"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  f.playing = (cpuSeconds(client) - cpu) / seconds(Clock::now() - start) * 100;
  f.frameBusy = frames.taken();
  f.playingKb = statusKb(client, "VmRSS:");
  f.peakKb = statusKb(client, "VmHWM:");
  stop(client);
  return true;
}

void print(const char* title, const Figures& f) {
  std::printf("%s\n", title);
  std::printf(
      "  exec to first frame:     median %6.1f ms  (min %.1f, max %.1f)   target <= 80 ms\n",
      median(f.firstFrame), *std::min_element(f.firstFrame.begin(), f.firstFrame.end()),
      *std::max_element(f.firstFrame.begin(), f.firstFrame.end()));
  std::printf("  CPU until first frame:   median %6.1f ms\n", median(f.firstCpu));
  std::printf("  resident in the lobby:   %6.1f MB   target <= 30 MB\n", f.lobbyKb / 1024.0);
  std::printf("  resident at the table:   %6.1f MB   target <= 35 MB\n", f.tableKb / 1024.0);
  std::printf("  resident while playing:  %6.1f MB (peak %.1f MB)\n", f.playingKb / 1024.0,
              f.peakKb / 1024.0);
  std::printf("  CPU idle in the lobby:   %6.2f %% of a core   target <= 0.3 %%\n", f.lobbyIdle);
  std::printf("  CPU idle at the table:   %6.2f %% of a core   target <= 0.3 %%\n", f.tableIdle);
  std::printf("  CPU while bots play:     %6.2f %% of a core   target <= 1.5 %%\n", f.playing);
  std::printf(
      "  main loop busy per frame while bots play: %zu frames, median %.0f us, p99 %.0f us, "
      "max %.0f us\n",
      f.frameBusy.size(), percentile(f.frameBusy, 50), percentile(f.frameBusy, 99),
      percentile(f.frameBusy, 100));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  double span = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) span = std::max(1.0, std::atof(argv[i + 1]));
    if (std::strcmp(argv[i], "--renderer") == 0) setenv("QUARTET_RENDERER", argv[i + 1], 1);
  }
  if (!std::getenv("DISPLAY") && !std::getenv("QUARTET_BENCH_NO_XVFB")) {
    setenv("QUARTET_BENCH_NO_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "window_bench: no display and no xvfb-run\n");
    return 1;
  }
  // A real window, whatever the benchmark script selects for the others.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // No configuration of the user's: the local game starts as from the menu.
  const std::string home = "/tmp/quartet-window-bench-" + std::to_string(getpid()) + ".home";
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");

  int port = freePort();
  pid_t server = spawn({"./quartet-server", "--bots", "--quiet", "--port", std::to_string(port),
                        "--turn-timeout", "1", "--seed", "7"});
  for (int i = 0; i < 1000 && !serverListens(port); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Every table helper on, the card tracker shown; the cards' motions as asked.
  auto writeConfig = [port](const std::string& name, const char* motion) {
    const std::string path =
        "/tmp/quartet-window-bench-" + std::to_string(getpid()) + "." + name + ".plist";
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                           "<dict>\n  <key>title</key><string>Quartet bench</string>\n"
                           "  <key>host</key><string>127.0.0.1</string>\n"
                           "  <key>tracker</key><string>1</string>\n"
                           "  <key>motion</key><string>"
                        << motion << "</string>\n  <key>port</key><string>" << port
                        << "</string>\n</dict>\n</plist>\n";
    return path;
  };
  const std::string config = writeConfig("motion", "1");
  const std::string stillConfig = writeConfig("still", "0");

  // The cards' motions off and on, side by side (one start-up each), then
  // the full runs.
  Figures still, moving, remote, local;
  const bool measured = measure({"./quartet", "--config", stillConfig}, 1, span, still) &&
                        measure({"./quartet", "--config", config}, 1, span, moving) &&
                        measure({"./quartet", "--config", config}, runs, span, remote) &&
                        measure({"./quartet", "--local"}, runs, span, local);
  stop(server);
  std::remove(config.c_str());
  std::remove(stillConfig.c_str());
  std::filesystem::remove_all(home);
  if (!measured) return 1;

  const char* forced = std::getenv("QUARTET_RENDERER");
  std::printf("window: X11 at %s, renderer %s, %d start-ups, %.0f s per CPU phase\n",
              std::getenv("DISPLAY"), forced ? forced : "chosen by the client", runs, span);
  print("against quartet-server --bots (another process):", remote);
  print("quartet --local (the server and its computer players inside the client):", local);
  std::printf(
      "motion on against off, side by side: main loop busy p99 while bots play %.0f us against "
      "%.0f us (%.2f x, target <= 1.2 x) over %zu against %zu frames; CPU idle at the table "
      "%.2f %% against %.2f %% (%.2f x, target <= 1.2 x); CPU while bots play %.2f %% against "
      "%.2f %%\n",
      percentile(moving.frameBusy, 99), percentile(still.frameBusy, 99),
      percentile(moving.frameBusy, 99) / std::max(1.0, percentile(still.frameBusy, 99)),
      moving.frameBusy.size(), still.frameBusy.size(), moving.tableIdle, still.tableIdle,
      moving.tableIdle / std::max(0.01, still.tableIdle), moving.playing, still.playing);
  std::printf(
      "local against a running server: first frame %.2f x (target <= 1.25), "
      "resident at the table %+.1f MB (target <= +8), idle CPU at the table %+.2f "
      "points, main loop busy p99 %+.0f us\n",
      median(local.firstFrame) / median(remote.firstFrame),
      (local.tableKb - remote.tableKb) / 1024.0, local.tableIdle - remote.tableIdle,
      percentile(local.frameBusy, 99) - percentile(remote.frameBusy, 99));
  return 0;
}
