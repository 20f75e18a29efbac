// The metrics port: answers "GET /metrics" with the text `body` gives, on
// the server's own event loop. Each connection gets one request, a few
// seconds and a few kilobytes; only a handful are served at once and the
// rest are closed on arrival, so a flood here costs the game port little.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <string>

namespace server {

class CMetricsServer {
 public:
  CMetricsServer(asio::io_context& io, std::function<std::string()> body);

  // Binds `host`:`port` (0 picks one) and starts accepting.
  bool listen(const std::string& host, std::uint16_t port, std::string& error);
  // "ADDRESS:PORT" as bound, IPv6 in brackets.
  std::string address() const;
  void close();

 private:
  struct stExchange;
  void accept();
  void serve(std::shared_ptr<stExchange> exchange);
  void discard(std::shared_ptr<stExchange> exchange);
  void finish(const std::shared_ptr<stExchange>& exchange);

  asio::io_context& io_;
  asio::ip::tcp::acceptor acceptor_;
  std::function<std::string()> body_;
  int active_ = 0;
};

}  // namespace server
