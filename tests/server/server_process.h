// The quartet-server executable this build made, run as a child process, for
// tests that need the real process: its exit codes, its signals, its memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support/server_process.h"

class CServerProcess : public test_support::ServerProcess {
 public:
  explicit CServerProcess(std::vector<std::string> args)
      : ServerProcess(std::move(args), QUARTET_SERVER_PATH) {
    EXPECT_TRUE(started());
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
  return std::uint16_t(std::atoi(line.c_str() + prefix.size()));
}
