// Sessions on standalone Asio. Every handler runs on the one io_context
// thread, so the lobby needs no lock; a session closed from inside a lobby
// call (its output overflowed) is closed later, never re-entering it. Only
// watchers' output is written elsewhere, by the watchers' writer.
//
// What one client may cost the others is bounded here: its messages go out
// in one write whatever has piled up, its requests are read only while its
// own answers go out, joins and readies are metered, silent or half-sent
// connections time out, and the output of all clients together, with what
// their sessions and half-read requests hold, has a budget.
#include "server/server.h"

#include <fcntl.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "drain.h"
#include "metrics.h"
#include "metrics_server.h"
#include "protocol/framing.h"
#include "protocol/limits.h"
#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "server/bot_pool.h"
#include "server/lobby.h"
#include "server/log_writer.h"
#include "server/record_store.h"
#include "server/record_writer.h"
#include "watcher_output.h"

namespace server {
namespace {

using asio::ip::tcp;

// A client that does not read its messages may hold this much before it is
// dropped, so one stalled peer can not grow the server without bound.
constexpr std::size_t kMaxQueuedBytes = 1 << 20;
// Requests are read only while the answers to earlier ones have gone out, so
// pipelining costs the sender and never fills its queue.
constexpr std::size_t kReadPauseBytes = 64 * 1024;
// What the kernel may hold for one client; a fixed size stops it growing to
// megabytes for a client that does not read, and keeps the backlog where the
// budget below sees it.
constexpr int kSocketSendBuffer = 16 * 1024;
// Table requests a client may make at once before the rate applies.
constexpr double kTableRequestBurst = 4;

Duration seconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

bool changesTable(protocol::RequestKind kind) {
  using protocol::RequestKind;
  switch (kind) {
    case RequestKind::kAdd:
    case RequestKind::kReady:
    case RequestKind::kLeave:
    case RequestKind::kOpen:
    case RequestKind::kJoin:
    case RequestKind::kSit:
      return true;
    default:
      return false;
  }
}

stBotPoolOptions botPoolOptions(const stServerOptions& options) {
  stBotPoolOptions pool;
  pool.workers = options.botWorkers.value_or(defaultBotWorkers());
  return pool;
}

// A join with a token comes on a new connection each time: metered for the
// address, so that dropping and taking a seat back cannot go faster than
// joining.
bool takesSeatBack(const protocol::stRequest& request) {
  return request.kind == protocol::RequestKind::kAdd && !request.token.empty();
}

// An allowance of requests that comes back at a steady rate up to a burst.
struct stMeter {
  double tokens = kTableRequestBurst;
  TimePoint at;

  // Takes one request's worth; false, with the time one comes back, when
  // it is spent.
  bool take(TimePoint now, double rate, TimePoint& next) {
    tokens = std::min(kTableRequestBurst,
                      tokens + std::chrono::duration<double>(now - at).count() * rate);
    at = now;
    if (tokens >= 1) {
      tokens -= 1;
      return true;
    }
    next = now + seconds((1 - tokens) / rate);
    return false;
  }
  bool fullBy(TimePoint now, double rate) const {
    return tokens + std::chrono::duration<double>(now - at).count() * rate >= kTableRequestBurst;
  }
};

// Who writes a connection's output. A watcher's goes to the watchers'
// writer; a connection changing sides waits until the other side has
// written what it holds, so that nothing overtakes.
enum class Route {
  kMain,     // written here
  kJoining,  // bound for the writer once the write in progress is done
  kWatcher,  // written by the watchers' writer
  kLeaving,  // coming back once the writer has written what it holds
};

struct stSession {
  stSession(tcp::socket s, asio::io_context& io) : socket(std::move(s)), wake(io) {}
  tcp::socket socket;
  asio::steady_timer wake;  // a metered request's turn
  int id = 0;
  std::string peer;
  std::string address;
  protocol::CFrameDecoder decoder{protocol::kMaxRequestLength};
  std::size_t inputHeld = 0;  // what the session costs besides its output
  // Frames still to go out: `sending` is in the socket's write, `pending`
  // collects everything queued meanwhile and goes out whole next.
  std::string sending, pending;
  bool writing = false;
  Route route = Route::kMain;
  bool backToWriter = false;  // while kLeaving: it watches again
  bool reading = false;
  bool waiting = false;  // for `wake`
  bool closed = false;
  std::string dropReason;  // why it was marked closed before it could be
  long frames = 0;

  std::optional<protocol::stRequest> held;  // read, waiting for its turn
  bool heldWellFormed = false;
  stMeter meter;

  TimePoint connectedAt;
  TimePoint lastRequest;
  // Last seen at a running game, where the seat needs nothing from its player
  // (the computer may hold it), so silence there must not count once it ends.
  TimePoint lastPlaying;
  std::optional<TimePoint> partialSince;  // a request begun and not complete
  TimePoint lastWritten;                  // output last went out, or began to wait

  std::size_t queued() const { return sending.size() + pending.size(); }
};

using SessionPtr = std::shared_ptr<stSession>;

// A client whose machine or route has gone is found by the kernel's probes
// even while its seat waits for nothing from it.
void enableKeepAlive(tcp::socket& socket) {
  asio::error_code ignored;
  socket.set_option(asio::socket_base::keep_alive(true), ignored);
  const int fd = socket.native_handle();
  const int idle = protocol::kKeepAliveIdleSeconds, interval = protocol::kKeepAliveIntervalSeconds,
            probes = protocol::kKeepAliveProbes;
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// Keeps a grown buffer from pinning memory once a burst is over: only what
// a few messages need stays with an idle client.
void release(std::string& buffer) {
  buffer.clear();
  if (buffer.capacity() > 4096) std::string().swap(buffer);
}

}  // namespace

struct CServer::stImpl : IOutbox {
  stServerOptions options;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer timer{io};
  asio::steady_timer sweepTimer{io};
  asio::steady_timer acceptRetry{io};
  std::optional<asio::signal_set> signals;
  CDrain drain{io, options.drainTimeout};
  CMetrics metrics;
  std::optional<CMetricsServer> metricsServer;
  std::optional<TimePoint> armedAt;
  std::unordered_map<int, SessionPtr> sessions;  // looked up per watcher per message
  // What it decides reaches the sessions on this thread.
  CWatcherOutput watcherOutput{
      seconds(options.unreadTimeout),
      {[this](int connection, const std::string& reason) {
         asio::post(io, [this, connection, reason] {
           if (SessionPtr s = live(connection)) drop(s, reason);
         });
       },
       [this](int connection) { asio::post(io, [this, connection] { takeBack(connection); }); }}};
  std::map<std::string, std::size_t> perAddress;
  // Joins with a token, by address; kept until full again, connected or not.
  std::map<std::string, stMeter> rejoinMeters;
  std::size_t totalQueued = 0;
  std::size_t totalInput = 0;  // every session's inputHeld
  std::size_t outputBudget;
  // One buffer for every read: reads happen one at a time on this thread,
  // so an idle connection holds none.
  std::array<char, 8192> readBuffer{};
  std::unique_ptr<CLobby> lobby;
  CLogWriter logWriter{2};
  // Declared after the lobby, so it stops before the lobby goes; what it
  // decides, and the time it took, reach the lobby and the metrics on the
  // network thread.
  CBotPool botPool{io,
                   [this](stBotDecision decision) {
                     metrics.botDecision(decision.level, decision.cut,
                                         std::chrono::duration<double>(decision.took).count());
                     lobby->botDecisionReady(decision.desk, decision.ticket,
                                             std::move(decision.play));
                     rearm();
                   },
                   botPoolOptions(options)};
  std::function<void(const std::string&)> logLine;
  std::thread thread;
  int nextId = 1;
  std::uint16_t boundPort = 0;
  std::string boundAddress;
  // The kept games (--records): opened by listen() and written on the
  // writer's thread. Last, so that what waits in the queue is written
  // before anything else goes.
  std::unique_ptr<CRecordStore> recordStore;
  std::unique_ptr<CRecordWriter> recordWriter;

  explicit stImpl(const stServerOptions& o) : options(o), outputBudget(o.outputBudgetMiB << 20) {
    stLobbyOptions lo;
    lo.bots = o.bots;
    lo.maxBotTablesPerAddress = o.maxBotTablesPerAddress;
    lo.maxBotTables = o.maxBotTables;
    lo.rejoinWait = seconds(o.rejoinWait);
    lo.maxWatchersPerTable = o.maxWatchersPerTable;
    lo.maxWatchers = o.maxWatchers;
    lo.showcases = o.showcases;
    lo.showcaseLevel = o.showcaseLevel.value_or(o.botLevel);
    lo.showcasePause = seconds(o.showcasePause);
    lo.table.lastReadyTimeout = seconds(o.lastReadyTimeout);
    lo.table.missedTurnsToBot = o.missedTurns;
    lo.table.missedTurnTimeout = seconds(o.missedTurnTimeout);
    lo.table.handOverSeats = o.onDrop == OnDrop::kBot;
    lo.table.rejoinGrace = seconds(o.rejoinGrace);
    lo.seed = o.seed ? *o.seed : std::random_device{}() * 0x100000001ULL ^ std::random_device{}();
    lo.table.turnTimeout = seconds(o.turnTimeout);
    if (const auto ready = effectiveReadyTimeout(o)) {
      lo.table.readyTimeout = seconds(*ready);
    } else {
      lo.table.readyTimeout.reset();
    }
    lo.table.botDelay = seconds(o.botDelay);
    lo.table.botLevel = o.botLevel;
    lo.table.botPlayouts = o.botPlayouts;
    lo.table.decider = &botPool;
    lobby = std::make_unique<CLobby>(lo, *this);
    logLine = [this](const std::string& line) { logWriter.line(line); };
  }

  ~stImpl() override {
    // Sockets go before the lobby and the io_context they belong to.
    for (auto& [id, s] : sessions) {
      asio::error_code ignored;
      s->socket.close(ignored);
    }
    sessions.clear();
  }

  void observe(int, int site, const std::string& text) override { metrics.observe(site, text); }
  void gameRecorded(const game::stGameRecord& record, const std::string& json) override {
    if (recordWriter) recordWriter->keep({record, json});
  }

  // A database that cannot be used leaves the server without records, and
  // says so whatever --quiet says.
  void openRecords() {
    std::string error;
    recordStore = CRecordStore::open(options.records, error);
    if (!recordStore) {
      if (logLine)
        logLine("records: " + options.records + ": " + error + "; running without records");
      return;
    }
    recordWriter = std::make_unique<CRecordWriter>(
        [store = recordStore.get()](const stQueuedRecord& queued, std::string& why) {
          return store->add(queued.record, queued.json, why);
        },
        [this](const std::string& line) {
          if (logLine) logLine(line);
        });
  }
  void handedOver(HandOver why) override { metrics.handedOver(why); }
  void rejoined(bool accepted) override { metrics.rejoined(accepted); }
  std::string metricsText() const {
    stGauges gauges;
    gauges.playersOnline = lobby->online();
    gauges.tablesOpen = lobby->tables();
    gauges.tablesPlaying = lobby->playingTables();
    gauges.botTablesRefused = lobby->botTablesRefused();
    gauges.logLinesDropped = logWriter.dropped();
    gauges.botJobsWaiting = botPool.waiting();
    gauges.watcherBytesSent = watcherOutput.bytesSent();
    return metrics.format(gauges);
  }

  void log(const std::string& line) override {
    if (!options.quiet && logLine) logLine(line);
  }

  // A closed session's output no longer counts; what is in the socket's write
  // goes when that write is cancelled.
  void forget(stSession& s) {
    if (s.route == Route::kWatcher || s.route == Route::kLeaving) watcherOutput.forget(s.id);
    s.route = Route::kMain;
    totalQueued -= s.queued();
    release(s.pending);
    totalInput -= s.inputHeld;
    s.inputHeld = 0;
  }

  // Counts what `s` holds besides its output against the budget.
  void account(stSession& s) {
    if (s.closed) return;
    const std::size_t held = sizeof(stSession) + s.decoder.capacity();
    totalInput = totalInput - s.inputHeld + held;
    s.inputHeld = held;
  }

  // Marks `s` closed now and lets it leave the lobby later, from outside any
  // lobby call; its unsent output is given back at once.
  void drop(const SessionPtr& s, const std::string& reason) {
    if (s->closed) return;
    s->closed = true;
    s->dropReason = reason;
    forget(*s);
    asio::post(io, [this, s] { close(s, s->dropReason); });
  }

  SessionPtr live(int connection) const {
    auto it = sessions.find(connection);
    return it == sessions.end() || it->second->closed ? nullptr : it->second;
  }

  void send(int connection, const std::string& text) override {
    if (SessionPtr s = live(connection))
      deliver(s, protocol::encodeFrame(text), lobby->watching(connection) >= 0);
  }

  void sendToWatcher(int connection, const std::string& text) override {
    if (SessionPtr s = live(connection)) deliver(s, protocol::encodeFrame(text), true);
  }

  // Encoded once; the watchers the writer already has share the frame.
  void sendToWatchers(const std::set<int>& connections, const std::string& text) override {
    auto frame = std::make_shared<const std::string>(protocol::encodeFrame(text));
    std::vector<int> adopted;
    adopted.reserve(connections.size());
    for (int connection : connections) {
      SessionPtr s = live(connection);
      if (!s) continue;
      if (s->route == Route::kWatcher)
        adopted.push_back(connection);
      else
        deliver(s, *frame, true);
    }
    if (!adopted.empty()) watcherOutput.broadcast(std::move(adopted), std::move(frame));
  }

  // Sends `frame` the way the connection's side asks: a watcher's through
  // the writer, a player's from here.
  void deliver(const SessionPtr& s, std::string frame, bool watcher) {
    if (watcher) {
      switch (s->route) {
        case Route::kWatcher:
          watcherOutput.send(s->id, std::make_shared<const std::string>(std::move(frame)));
          return;
        case Route::kMain:
          if (!s->writing) {
            s->pending += frame;
            totalQueued += frame.size();
            handOver(s);
            return;
          }
          s->route = Route::kJoining;
          break;
        case Route::kLeaving:
          s->backToWriter = true;
          break;
        case Route::kJoining:
          break;
      }
      queue(s, frame, CWatcherOutput::kBudgetBytes);
      return;
    }
    switch (s->route) {
      case Route::kWatcher:
        s->route = Route::kLeaving;
        s->backToWriter = false;
        watcherOutput.release(s->id);
        break;
      case Route::kLeaving:
        s->backToWriter = false;
        break;
      case Route::kJoining:
        s->route = Route::kMain;
        break;
      case Route::kMain:
        break;
    }
    if (queue(s, frame, kMaxQueuedBytes) && !s->writing) write(s);
  }

  // The writer takes the connection's output, with what is pending here.
  void handOver(const SessionPtr& s) {
    const int descriptor = ::fcntl(s->socket.native_handle(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
      drop(s, "out of descriptors");
      return;
    }
    asio::error_code ignored;
    const bool v6 = s->socket.local_endpoint(ignored).address().is_v6();
    totalQueued -= s->pending.size();
    s->route = Route::kWatcher;
    watcherOutput.adopt(s->id, descriptor, v6, std::move(s->pending));
    release(s->pending);
  }

  // The writer has written all it held for the connection.
  void takeBack(int connection) {
    SessionPtr s = live(connection);
    if (!s || s->route != Route::kLeaving) return;
    if (s->backToWriter) {
      handOver(s);
      return;
    }
    s->route = Route::kMain;
    write(s);
  }

  // Adds `frame` to the connection's output, unless that passes `limit`:
  // the connection is dropped then. False when it was not queued.
  bool queue(const SessionPtr& s, const std::string& frame, std::size_t limit) {
    if (s->queued() + frame.size() > limit) {
      drop(s, "not reading its messages");
      return false;
    }
    if (s->queued() == 0) s->lastWritten = Clock::now();
    s->pending += frame;
    totalQueued += frame.size();
    keepToBudget();
    return !s->closed;
  }

  // The budget is spent: the client holding the most goes first.
  void keepToBudget() {
    while (totalQueued + totalInput > outputBudget) {
      SessionPtr heaviest;
      auto weight = [](const stSession& s) { return s.queued() + s.inputHeld; };
      for (auto& [id, s] : sessions)
        if (!s->closed && (!heaviest || weight(*s) > weight(*heaviest))) heaviest = s;
      if (!heaviest) return;
      drop(heaviest, heaviest->queued() >= heaviest->inputHeld
                         ? "not reading its messages, with the output budget spent"
                         : "holding the most, with the memory budget spent");
    }
  }

  void write(const SessionPtr& s) {
    if (s->pending.empty() || s->route == Route::kLeaving) return;
    s->writing = true;
    s->sending.swap(s->pending);
    asio::async_write(s->socket, asio::buffer(s->sending),
                      [this, s](const asio::error_code& ec, std::size_t written) {
                        metrics.sent(written);
                        s->writing = false;
                        if (!s->closed) totalQueued -= s->sending.size();
                        release(s->sending);
                        if (s->closed) return;
                        if (ec) {
                          close(s, "write failed: " + ec.message());
                          return;
                        }
                        s->lastWritten = Clock::now();
                        if (s->route == Route::kJoining)
                          handOver(s);
                        else
                          write(s);
                        if (s->queued() <= kReadPauseBytes / 2) pump(s);
                      });
  }

  // `s->closed` may already be set by a drop; the session still has to leave
  // the lobby exactly once.
  void close(const SessionPtr& s, const std::string& reason) {
    auto it = sessions.find(s->id);
    if (it == sessions.end() || it->second != s) return;
    if (!s->closed) forget(*s);
    s->closed = true;
    sessions.erase(it);
    metrics.closed(reason);
    if (auto a = perAddress.find(s->address); a != perAddress.end() && --a->second == 0)
      perAddress.erase(a);
    asio::error_code ignored;
    s->wake.cancel();
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    log("connection " + std::to_string(s->id) + " " + s->peer + " closed after " +
        std::to_string(s->frames) + " requests: " + reason);
    lobby->disconnect(s->id, Clock::now());
    rearm();
  }

  // Takes the allowance a held request needs: none for most, the address's
  // for a seat taken back, the client's for other table requests. False,
  // with the time it comes back, when it is spent.
  bool meter(stSession& s, TimePoint now, TimePoint& next) {
    if (!s.heldWellFormed) return true;
    if (takesSeatBack(*s.held)) {
      auto [it, added] = rejoinMeters.try_emplace(s.address);
      if (added) it->second.at = now;
      return it->second.take(now, options.tableRequests, next);
    }
    return !changesTable(s.held->kind) || s.meter.take(now, options.tableRequests, next);
  }

  // Hands the client's complete requests to the lobby for as long as its own
  // output is moving and its allowance lasts, then reads more.
  void pump(const SessionPtr& s) {
    if (s->closed || s->reading || s->waiting) return;
    bool tookFrame = false;
    std::string text;
    for (;;) {
      if (s->queued() > kReadPauseBytes) return;  // the writer calls again
      const TimePoint now = Clock::now();
      if (!s->held) {
        if (s->decoder.next(text) != protocol::CFrameDecoder::Result::kFrame) break;
        ++s->frames;
        tookFrame = true;
        s->lastRequest = now;
        protocol::stRequest request;
        s->heldWellFormed = protocol::parseRequest(text, request) == protocol::ParseResult::kOk;
        s->held = std::move(request);
      }
      TimePoint next;
      if (!meter(*s, now, next)) {
        s->waiting = true;
        s->wake.expires_at(next);
        s->wake.async_wait([this, s](const asio::error_code& ec) {
          s->waiting = false;
          if (!ec) pump(s);
        });
        return;
      }
      const protocol::stRequest request = std::move(*s->held);
      s->held.reset();
      const bool accepted = lobby->receive(s->id, request, s->heldWellFormed, now);
      rearm();
      if (!accepted) {
        close(s, "malformed request");
        return;
      }
      if (s->closed) return;
    }
    if (s->decoder.buffered() == 0)
      s->partialSince.reset();
    else if (tookFrame || !s->partialSince)
      s->partialSince = Clock::now();
    s->decoder.shrink();
    account(*s);
    read(s);
  }

  // Waits until the socket has bytes, then reads them into the shared buffer.
  void read(const SessionPtr& s) {
    s->reading = true;
    s->socket.async_wait(tcp::socket::wait_read, [this, s](const asio::error_code& waited) {
      s->reading = false;
      if (s->closed) {
        close(s, s->dropReason.empty() ? "closed" : s->dropReason);
        return;
      }
      asio::error_code ec = waited;
      std::size_t n = 0;
      if (!ec) n = s->socket.read_some(asio::buffer(readBuffer), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        read(s);
        return;
      }
      if (ec) {
        close(s, ec == asio::error::eof ? "peer closed" : ec.message());
        return;
      }
      metrics.received(n);
      if (!s->decoder.feed(readBuffer.data(), n)) {
        close(s, "bad frame length");
        return;
      }
      account(*s);
      keepToBudget();
      if (s->closed) return;
      if (!s->partialSince) s->partialSince = Clock::now();
      pump(s);
    });
  }

  void accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors and the like: try again shortly instead of spinning.
        acceptRetry.expires_after(std::chrono::milliseconds(100));
        acceptRetry.async_wait([this](const asio::error_code& e) {
          if (!e) accept();
        });
        return;
      }
      asio::error_code ignored;
      const auto remote = socket.remote_endpoint(ignored);
      std::string address = remote.address().to_string();
      auto from = perAddress.find(address);
      if (sessions.size() >= options.maxClients ||
          (from != perAddress.end() && from->second >= options.maxPerAddress)) {
        metrics.refused(sessions.size() >= options.maxClients ? "max_clients" : "max_per_address");
        socket.close(ignored);
      } else {
        metrics.accepted();
        socket.set_option(tcp::no_delay(true), ignored);
        socket.non_blocking(true, ignored);
        socket.set_option(asio::socket_base::send_buffer_size(kSocketSendBuffer), ignored);
        enableKeepAlive(socket);
        auto s = std::make_shared<stSession>(std::move(socket), io);
        s->id = nextId++;
        s->peer = address + ":" + std::to_string(remote.port());
        s->address = std::move(address);
        ++perAddress[s->address];
        s->connectedAt = s->lastRequest = s->lastWritten = s->meter.at = Clock::now();
        sessions.emplace(s->id, s);
        account(*s);
        lobby->connect(s->id, Clock::now(), s->address);
        read(s);
      }
      accept();
    });
  }

  // Why `s` should be closed by now, if it should.
  const char* overdue(const stSession& s, TimePoint now) const {
    if (s.queued() > 0 && now - s.lastWritten > seconds(options.unreadTimeout))
      return "not reading its messages";
    if (!s.reading) return nullptr;  // held back by the server, not by the client
    if (s.frames == 0 && now - s.connectedAt > seconds(options.firstFrameTimeout))
      return "no request in time";
    if (s.partialSince && now - *s.partialSince > seconds(options.frameTimeout))
      return "a request stalled";
    // At a table with no game running, silence is as idle as in the lobby,
    // counted from the game's end at the earliest.
    if (now - std::max(s.lastRequest, s.lastPlaying) > seconds(options.idleTimeout) &&
        !lobby->playing(s.id))
      return "silent too long";
    return nullptr;
  }

  void sweep() {
    const double shortest = std::min({options.firstFrameTimeout, options.frameTimeout,
                                      options.idleTimeout, options.unreadTimeout});
    sweepTimer.expires_after(seconds(std::clamp(shortest / 4, 0.01, 1.0)));
    sweepTimer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      const TimePoint now = Clock::now();
      std::vector<std::pair<SessionPtr, const char*>> late;
      for (auto& [id, s] : sessions) {
        if (lobby->playing(s->id)) s->lastPlaying = now;
        if (const char* why = s->closed ? nullptr : overdue(*s, now)) late.emplace_back(s, why);
      }
      for (auto& [s, why] : late) close(s, why);
      std::erase_if(rejoinMeters, [&](const auto& entry) {
        return entry.second.fullBy(now, options.tableRequests);
      });
      sweep();
    });
  }

  void rearm() {
    if (drain.active()) drain.check(*lobby, Clock::now());
    const std::optional<TimePoint> next = lobby->nextDeadline();
    if (next == armedAt) return;
    armedAt = next;
    if (!next) {
      timer.cancel();
      return;
    }
    timer.expires_at(*next);
    timer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      armedAt.reset();
      lobby->advance(Clock::now());
      rearm();
    });
  }

  void onSignal(int number) {
    if (number == SIGHUP) {
      // Operators send it to have logs reopened; standard error has nothing
      // to reopen, and it must never stop the games.
      log("SIGHUP: the log goes to standard error, nothing to reopen");
      waitForSignal();
      return;
    }
    if (number != SIGTERM || drain.active()) {
      shutdown();
      return;
    }
    // The listener stays open until the last game ends, so a player whose
    // connection ends during the drain can still take its seat back.
    log("draining: no new players; running games may take " +
        std::to_string(int(options.drainTimeout)) + " s to finish");
    drain.begin(*lobby, Clock::now(), [this] { shutdown(); });
    rearm();
    waitForSignal();
  }

  void waitForSignal() {
    signals->async_wait([this](const asio::error_code& ec, int number) {
      if (!ec) onSignal(number);
    });
  }

  void shutdown() {
    asio::error_code ignored;
    acceptor.close(ignored);
    timer.cancel();
    sweepTimer.cancel();
    acceptRetry.cancel();
    if (signals) signals->cancel(ignored);
    if (metricsServer) metricsServer->close();
    for (auto& [id, s] : sessions) {
      s->closed = true;
      s->wake.cancel();
      s->socket.close(ignored);
    }
    sessions.clear();
    io.stop();
  }
};

CServer::CServer(const stServerOptions& options) : impl_(std::make_unique<stImpl>(options)) {}

CServer::~CServer() {
  stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool CServer::listen(std::string& error) {
  stImpl& m = *impl_;
  asio::error_code ec;
  tcp::resolver resolver(m.io);
  auto results = resolver.resolve(m.options.host, std::to_string(m.options.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || results.empty()) {
    error = "cannot resolve " + m.options.host + ": " + (ec ? ec.message() : "no address");
    return false;
  }
  const tcp::endpoint endpoint = results.begin()->endpoint();
  m.acceptor.open(endpoint.protocol(), ec);
  if (!ec) m.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) m.acceptor.bind(endpoint, ec);
  if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + m.options.host + ":" + std::to_string(m.options.port) + ": " +
            ec.message();
    asio::error_code ignored;
    m.acceptor.close(ignored);
    return false;
  }
  const tcp::endpoint local = m.acceptor.local_endpoint(ec);
  m.boundPort = local.port();
  m.boundAddress = local.address().is_v6() ? "[" + local.address().to_string() + "]"
                                           : local.address().to_string();
  if (m.options.metricsPort) {
    m.metricsServer.emplace(m.io, [&m] { return m.metricsText(); });
    if (!m.metricsServer->listen(m.options.metricsHost, *m.options.metricsPort, error)) {
      m.acceptor.close(ec);
      return false;
    }
  }
  if (!m.options.records.empty()) m.openRecords();
  m.accept();
  m.sweep();
  asio::post(m.io, [&m] {
    m.lobby->openShowcases(Clock::now());
    m.rearm();
  });
  return true;
}

std::string CServer::metricsAddress() const {
  return impl_->metricsServer ? impl_->metricsServer->address() : std::string();
}

std::uint16_t CServer::port() const {
  return impl_->boundPort;
}

std::string CServer::address() const {
  return impl_->boundAddress;
}

void CServer::stopOnSignals() {
  stImpl& m = *impl_;
  if (m.signals) return;
  m.signals.emplace(m.io, SIGINT, SIGTERM, SIGHUP);
  m.waitForSignal();
}

void CServer::run() {
  impl_->io.run();
}

void CServer::start() {
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

void CServer::stop() {
  stImpl& m = *impl_;
  asio::post(m.io, [&m] { m.shutdown(); });
}

void CServer::setBotLevel(game::BotLevel level) {
  stImpl& m = *impl_;
  asio::post(m.io, [&m, level] { m.lobby->setBotLevel(level); });
}

void CServer::setLog(std::function<void(const std::string&)> log) {
  impl_->logLine = std::move(log);
}

}  // namespace server
