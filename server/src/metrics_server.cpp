/*
 * Serves one HTTP answer per connection on the given asio loop. accept() re-arms itself, puts each
 * new socket in a shared stExchange at the back of live_, starts a one-second deadline and calls
 * serve(). serve() reads until readHttpRequest sees a whole request, writes httpResponse, shuts
 * down sending and hands off to discard(), which reads until the client closes. Every way out (a
 * read or write error, the client's close, the deadline, or eviction for a newcomer) goes through
 * finish(). close() only stops accepting, and live exchanges run to their own ends; handlers hold
 * a raw `this`, so the server has to outlive every pending operation on the loop.
 */
#include "metrics_server.h"

#include <array>
#include <chrono>
#include <memory>

#include "server/http_request.h"

namespace server {
namespace {

using asio::ip::tcp;

// Connections served at once; a newcomer beyond them closes the oldest.
constexpr std::size_t kMaxExchanges = 8;
// Time one connection has for its request, the answer and its close: a
// scraper sends its request at once, a connection held open gives way.
constexpr std::chrono::seconds kExchangeTime{1};

}  // namespace

// State of one connection, shared by every pending handler through shared_ptr copies, so it lives
// until the last of them returns. `place` points at its own entry in live_, which std::list keeps
// valid while other entries come and go, so finish() erases it without a search; `finished` makes
// finish() act once.
struct CMetricsServer::stExchange {
  stExchange(tcp::socket s, asio::io_context& io) : socket(std::move(s)), deadline(io) {}
  tcp::socket socket;
  asio::steady_timer deadline;
  std::array<char, 1024> chunk{};
  std::string request;
  std::string response;
  std::list<std::shared_ptr<stExchange>>::iterator place;
  bool finished = false;
};

CMetricsServer::CMetricsServer(asio::io_context& io, std::function<std::string()> body)
    : io_(io), acceptor_(io), body_(std::move(body)) {}

bool CMetricsServer::listen(const std::string& host, std::uint16_t port, std::string& error) {
  asio::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) {
    error = "metrics: not an address: " + host;
    return false;
  }
  const tcp::endpoint endpoint(address, port);
  acceptor_.open(endpoint.protocol(), ec);
  // reuse_address lets the port be bound again while earlier connections to it linger in
  // TIME_WAIT.
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "metrics: cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    asio::error_code ignored;
    // A failure part way leaves the acceptor closed again, so no half-set socket stays open.
    acceptor_.close(ignored);
    return false;
  }
  accept();
  return true;
}

std::string CMetricsServer::address() const {
  asio::error_code ec;
  const tcp::endpoint local = acceptor_.local_endpoint(ec);
  const std::string host = local.address().is_v6() ? "[" + local.address().to_string() + "]"
                                                   : local.address().to_string();
  return host + ":" + std::to_string(local.port());
}

void CMetricsServer::close() {
  asio::error_code ignored;
  acceptor_.close(ignored);
}

void CMetricsServer::accept() {
  acceptor_.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
    // close() aborts the pending accept, or the acceptor is found closed; either way the chain
    // ends here instead of re-arming.
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (!ec) {
      // Whoever has held a place longest has had its chance.
      if (live_.size() >= kMaxExchanges) {
        const auto oldest = live_.front();  // finish() erases the list's copy
        finish(oldest);
      }
      auto exchange = std::make_shared<stExchange>(std::move(socket), io_);
      exchange->place = live_.insert(live_.end(), exchange);
      exchange->deadline.expires_after(kExchangeTime);
      exchange->deadline.async_wait([this, exchange](const asio::error_code& e) {
        // When finish() cancels the timer, the wait ends with operation_aborted, so only a real
        // expiry closes the exchange.
        if (!e) finish(exchange);
      });
      serve(exchange);
    }
    // Any other accept error is dropped and the loop goes on.
    accept();
  });
}

void CMetricsServer::serve(std::shared_ptr<stExchange> exchange) {
  exchange->socket.async_read_some(
      asio::buffer(exchange->chunk), [this, exchange](const asio::error_code& ec, std::size_t n) {
        if (ec) {
          finish(exchange);
          return;
        }
        exchange->request.append(exchange->chunk.data(), n);
        const HttpRequest request = readHttpRequest(exchange->request);
        // A request split over several reads builds up in `request` and is read on; the one-second
        // deadline bounds how long that may take.
        if (request == HttpRequest::kIncomplete) {
          serve(exchange);
          return;
        }
        exchange->request.clear();
        // The response lives in the exchange because async_write reads it until its handler runs.
        // body_ is called only for the metrics request; any other request gets an empty body.
        exchange->response =
            httpResponse(request, request == HttpRequest::kMetrics ? body_() : std::string());
        asio::async_write(exchange->socket, asio::buffer(exchange->response),
                          [this, exchange](const asio::error_code& e, std::size_t) {
                            if (e) {
                              finish(exchange);
                              return;
                            }
                            // Closing with bytes unread would reset the
                            // connection and could lose the answer: end the
                            // sending side and read to the client's close.
                            asio::error_code ignored;
                            exchange->socket.shutdown(tcp::socket::shutdown_send, ignored);
                            discard(exchange);
                          });
      });
}

void CMetricsServer::discard(std::shared_ptr<stExchange> exchange) {
  exchange->socket.async_read_some(asio::buffer(exchange->chunk),
                                   [this, exchange](const asio::error_code& ec, std::size_t) {
                                     // The client's close arrives as an end-of-file error, which
                                     // ends the loop through finish().
                                     if (ec)
                                       finish(exchange);
                                     else
                                       discard(exchange);
                                   });
}

// Reached from the deadline, an eviction and the aborted operations they
// cause; only the first counts.
void CMetricsServer::finish(const std::shared_ptr<stExchange>& exchange) {
  if (exchange->finished) return;
  exchange->finished = true;
  live_.erase(exchange->place);
  exchange->deadline.cancel();
  asio::error_code ignored;
  exchange->socket.close(ignored);
}

}  // namespace server
