// quartet-server: the reference table server with computer players.
#include <filesystem>
#include <iostream>
#include <string>

#include "server/options.h"
#include "server/server.h"

int main(int argc, char** argv) {
  server::stServerOptions options;
  std::string message;
  // The usage names the program as a user types it, not the path it ran from.
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  switch (server::parseServerOptions(argc, argv, options, message)) {
    case server::OptionsResult::Help:
      std::cout << server::serverUsage(program.c_str());
      return 0;
    case server::OptionsResult::Error:
      std::cerr << program << ": " << message << '\n' << server::serverUsage(program.c_str());
      return 2;
    case server::OptionsResult::Run:
      break;
  }
  server::CServer srv(options);
  if (!srv.listen(message)) {
    std::cerr << program << ": " << message << '\n';
    return 1;
  }
  std::cerr << "listening on " << srv.address() << ":" << srv.port() << std::endl;
  srv.run(true);
  return 0;
}
