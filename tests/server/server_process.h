// The quartet-server executable run as a child process, its standard error
// read line by line, for tests that need the real process: its exit codes,
// its signals, its memory.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

class CServerProcess {
 public:
  explicit CServerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), QUARTET_SERVER_PATH);
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and error go to the write ends of the two pipes; the read ends
    // are closed in the child so that only the parent reads them.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child inherits this process's environment; a spawn failure is only recorded as a test
    // failure, and pid_ keeps whatever posix_spawn left there.
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~CServerProcess() {
    // wait() sets pid_ to -1, so a process already reaped is not killed or waited for a second
    // time.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // The next line on standard error, or "" after the wait.
  std::string errLine(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    return line(err_, errBuffer_, wait);
  }
  std::string allOut() {
    std::string text, more;
    while (!(more = line(out_, outBuffer_, std::chrono::seconds(5))).empty()) text += more + "\n";
    return text;
  }
  int terminate(int signal) {
    ::kill(pid_, signal);
    return wait();
  }
  pid_t pid() const { return pid_; }
  // Resident memory in kB, from /proc; 0 once the process is gone.
  long rssKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    // Reads the status file a word at a time and skips the rest of each line until the "VmRSS:"
    // key, whose value is in kB.
    while (status >> key) {
      long value = 0;
      if (key == "VmRSS:" && status >> value) return value;
      status.ignore(1 << 16, '\n');
    }
    return 0;
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit gives its code; death by a signal gives 128 plus its number, so SIGKILL (9)
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string errBuffer_, outBuffer_;

  static std::string line(int fd, std::string& buffer, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // Lines already buffered come out first, without waiting on the descriptor.
      if (auto nl = buffer.find('\n'); nl != std::string::npos) {
        std::string l = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        return l;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      // On a timeout any partial line stays buffered for the next call.
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return "";
      char buf[4096];
      ssize_t n = ::read(fd, buf, sizeof buf);
      // At end of file or a read error, whatever is left, even a line with no newline, is returned
      // once and the buffer emptied.
      if (n <= 0) {
        std::string rest;
        rest.swap(buffer);
        return rest;
      }
      buffer.append(buf, std::size_t(n));
    }
  }
};

// The port of the "listening on" line; a note on the descriptor limit may
// come before it.
inline std::uint16_t listeningPort(CServerProcess& server) {
  const std::string prefix = "listening on 127.0.0.1:";
  std::string line;
  do line = server.errLine();
  while (!line.empty() && line.compare(0, 13, prefix, 0, 13) != 0);
  EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
  // atoi reads the digits after the colon and stops at the first other character.
  return std::uint16_t(std::atoi(line.c_str() + prefix.size()));
}
