// The server process on posix_spawn; every read is bounded by poll.
#include "test_support/server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace test_support {
namespace {

// A buffered line comes first; otherwise reads until a newline, the deadline or end of stream; a
// time-out returns "" and keeps the partial line buffered, while end of stream returns the
// unterminated rest and later calls give "".
std::string readLine(int fd, std::string& buffer, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (auto nl = buffer.find('\n'); nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (fd < 0 || left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
      return "";
    }
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      std::string rest;
      rest.swap(buffer);
      return rest;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

int exitStatus(int status) {
  // A process killed by SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// program becomes argv[0] and the path spawned, with no PATH search; the pipes are close-on-exec,
// so the child keeps only the copies dup2 gives it, and closing the write ends here lets reads see
// end of stream when it exits.
ServerProcess::ServerProcess(std::vector<std::string> args, std::string program) {
  args.insert(args.begin(), std::move(program));
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  // argv points into args, which outlives the spawn call.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // On failure pid_ is -1 and exited_ false, so started() is false.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

ServerProcess::~ServerProcess() {
  // Killing and reaping before joining lets the drain thread see end of stream on standard error.
  if (pid_ > 0) terminate(SIGKILL);
  if (drain_.joinable()) drain_.join();
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

std::vector<std::string> ServerProcess::botArgs(unsigned seed) {
  return {"--bots",      "--host", "127.0.0.1", "--port", "0", "--seed", std::to_string(seed),
          "--bot-delay", "0"};
}

std::string ServerProcess::errLine(std::chrono::milliseconds wait) {
  return readLine(err_, errBuffer_, wait);
}

std::string ServerProcess::allOut() {
  // Up to the end of the stream: a blank line, as help texts hold, is no end.
  std::string text;
  std::swap(text, outBuffer_);
  // Reads until end of stream, a read error or five seconds in all.
  const auto until = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd entry{out_, POLLIN, 0};
    if (out_ < 0 || left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
      return text;
    char chunk[4096];
    const ssize_t got = ::read(out_, chunk, sizeof chunk);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

std::uint16_t ServerProcess::readPort(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    const std::string line = errLine(left);
    // A time-out, end of stream or an empty line all end the search with 0.
    if (line.empty()) return 0;
    if (line.rfind("listening on ", 0) == 0) {
      return static_cast<std::uint16_t>(std::atoi(line.c_str() + line.rfind(':') + 1));
    }
  }
}

void ServerProcess::drainErr() {
  // err_ is set to -1 so errLine and the destructor leave the descriptor to the thread, which
  // closes it at end of stream.
  const int fd = err_;
  err_ = -1;
  drain_ = std::thread([fd] {
    char chunk[4096];
    while (::read(fd, chunk, sizeof chunk) > 0) {
    }
    ::close(fd);
  });
}

void ServerProcess::closeErr() {
  // Later errLine calls return "" at once; the server's next writes to standard error meet a pipe
  // with no reader.
  if (err_ >= 0) ::close(err_);
  err_ = -1;
}

long ServerProcess::rssKiB() const {
  // Once pid_ is -1 the file does not exist and the result is 0.
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) return value;
    // Skips the rest of a line whose key is not VmRSS.
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

bool ServerProcess::alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG returns 0 while the child runs; any other result counts as ended, and the child is not
  // waited for again.
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  exited_ = true;
  return false;
}

int ServerProcess::terminate(int signal) {
  // Sends the signal only to a process not yet waited for; after that wait() returns -1.
  if (pid_ > 0) ::kill(pid_, signal);
  return wait();
}

int ServerProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Cleared so a second wait returns -1 and the destructor sends no kill.
  pid_ = -1;
  exited_ = true;
  return exitStatus(status);
}

}  // namespace test_support
