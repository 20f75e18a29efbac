// The metrics port: answers "GET /metrics" with the text `body` gives, on
// the server's own event loop. Each connection gets one request, a second
// and a few kilobytes; only a handful are served at once, and a newcomer
// takes the place of the oldest, so a flood here costs the game port little
// and connections held open cannot keep a scrape out.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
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
  std::list<std::shared_ptr<stExchange>> live_;  // oldest first
};

}  // namespace server
