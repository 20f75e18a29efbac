// quartet-server as a child process, with its standard output and error on
// pipes: the tests that need the real executable start it through this.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

class ServerProcess {
 public:
  // Starts `program` with `args`; started() tells whether it could be run.
  explicit ServerProcess(std::vector<std::string> args, std::string program = "./quartet-server");
  // Kills the process if it still runs, and waits for it.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The options of a server with computer players on 127.0.0.1, a port of the
  // system's choosing, the given seed and no thinking delay.
  static std::vector<std::string> botArgs(unsigned seed);

  bool started() const { return pid_ > 0 || exited_; }
  // The process id; -1 once it has been waited for.
  pid_t pid() const { return pid_; }
  // Resident memory in kB, from /proc; 0 once the process is gone.
  long rssKiB() const;

  // The next line on standard error (without its newline), or "" once the
  // wait is over or the stream has ended.
  std::string errLine(std::chrono::milliseconds wait = 10s);
  // Standard output up to its end, line by line.
  std::string allOut();
  // Reads standard error up to the line "listening on HOST:PORT" and returns
  // the port; 0 when no such line comes.
  std::uint16_t readPort(std::chrono::milliseconds wait = 10s);
  // From here on standard error is read and dropped in the background, so
  // that a talkative server never blocks on a full pipe.
  void drainErr();
  // Closes the reading end of standard error, as a log reader that went away.
  void closeErr();

  // False once the process has ended (a crash among others).
  bool alive();
  // Sends `signal` and waits; the exit status, or 128 + the signal number.
  int terminate(int signal);
  int wait();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int out_ = -1;
  int err_ = -1;
  std::string outBuffer_;
  std::string errBuffer_;
  std::thread drain_;
};

}  // namespace test_support
