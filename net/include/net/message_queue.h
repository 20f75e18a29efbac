// The process-wide link to the game server: one TCP connection, the receive
// thread that decodes every inbound frame, and the bounded inbound queue from
// which the scenes take records on the main thread. Its failures are told
// through the link services (net/link_services.h).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/connect_attempt.h"
#include "net/connector.h"
#include "net/liveness.h"
#include "net/record_pool.h"
#include "protocol/framing.h"
#include "protocol/limits.h"
#include "protocol/message.h"

namespace texts {
enum class TextId;
}  // namespace texts

namespace net {

// Records decoded and not yet taken; when full, the receive thread waits.
inline constexpr std::size_t kQueueCapacity = 4096;

class CMessageQueue {
 public:
  static CMessageQueue* getInstance();

  // Connects to the configured "host" (dotted-decimal IPv4, a host name or an
  // IPv6 address) on the configured "port" (decimal; kServerPort when absent)
  // and starts the receive thread. A connection held before is ended first,
  // and an attempt under way in the background is given up.
  // An attempt gives up after the connect time-out.
  bool connect();
  // connect(), and when it fails the terminal line naming the cause and the
  // connection-failure box.
  bool connectOrSay();
  // Connects as connect() does, on a worker thread: the configuration is
  // read here, and pollConnect() takes the connection on this thread. Shows
  // no box. Main thread only.
  void connectInBackground();
  // kConnected once, when the connection has been taken (the receive thread
  // then runs on it, as after connect()); kFailed once, with connectError().
  ConnectProgress pollConnect();
  // Gives up an attempt under way; connect() does too.
  void cancelConnect() { attempt_.reset(); }
  void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
  std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }
  // When a silent server is asked the online query and when it is given up;
  // taken by the next connect().
  void setLiveness(const stLiveness& liveness) { liveness_ = liveness; }
  // Why the last connect failed, as one line naming host, port and cause;
  // empty after a success.
  const std::string& connectError() const { return connectError_; }
  // Ends the connection: the socket is shut down, the receive thread wakes,
  // stops without a box and is joined; records not yet taken are dropped.
  // Main thread only (never from a box handler), also when not connected.
  // The singleton's clean-up at exit does the same; a client calls it when
  // its main loop ends, while the engine's services still stand.
  void disconnect();

  // While quiet, a lost connection (a receive or send failure, a server
  // given up for its silence) shows no box: the player is told otherwise.
  // The version box is shown all the same.
  void setQuietLoss(bool quiet) { quietLoss_.store(quiet, std::memory_order_release); }
  bool quietLoss() const { return quietLoss_.load(std::memory_order_acquire); }

  // Sends one frame holding `text`; main thread only (the receive thread's
  // own online query goes out between two such frames, never inside one). The first failure of a
  // connection shows a box; later ones are quiet until the next connect().
  bool sendMessage(const std::string& text);

  // Whether a connection is held and has not failed (its receive thread has
  // not ended on an error and no send has failed). Main thread only.
  bool connected() const { return socket_ >= 0 && !lost_.load(std::memory_order_acquire); }

  // The oldest record not yet taken, or null; never waits. One thread takes
  // (the main thread).
  std::shared_ptr<protocol::stMsg> popMessage();
  // How many records wait in the queue.
  std::size_t size() const;

  // Receive-thread side: reads until a frame's text is in and gives it where
  // it lies in the link's buffer (valid until the next call), showing the box
  // of the failure when it cannot.
  bool receiveFrame(std::span<char>& text);
  // The receive thread's body.
  void receiveLoop();

  ~CMessageQueue();
  CMessageQueue(const CMessageQueue&) = delete;
  CMessageQueue& operator=(const CMessageQueue&) = delete;

 private:
  CMessageQueue() = default;

  // Takes `socket`, connected, and starts the receive thread on it.
  void start(int socket);
  // The link's box of a failure, unless the loss is to be quiet.
  void tellLoss(texts::TextId text) const;

  // Appends in order, waiting for room as needed; false when the thread must
  // stop instead.
  bool appendMessages(std::vector<std::shared_ptr<protocol::stMsg>>& batch);
  void onSendFailed(bool hadSocket);
  // Receive thread: waits until bytes can be read, asking the online query
  // once the server has been silent a while; false when the silence has
  // lasted too long or the wait failed.
  bool awaitBytes();
  void sendLivenessQuery();
  bool stopping() const { return stopping_.load(std::memory_order_acquire); }

  // The bounded queue as a fixed ring of one writer and one reader: no node
  // per record and no lock per record. The counters only grow; a slot is the
  // counter modulo the capacity. The mutex serves only a writer waiting for room.
  // Each side reads the other's counter only when its last view of it says
  // empty (reader) or full (writer), and the counters live on separate cache
  // lines, so that a record costs no transfer of either between the cores.
  std::vector<std::shared_ptr<protocol::stMsg>> ring_ =
      std::vector<std::shared_ptr<protocol::stMsg>>(kQueueCapacity);
  alignas(64) std::atomic<std::size_t> head_{0};  // next to take; written by the reader
  std::size_t tailSeen_ = 0;                      // the reader's last view of tail_
  alignas(64) std::atomic<std::size_t> tail_{0};  // next to fill; written by the writer
  std::size_t headSeen_ = 0;                      // the writer's last view of head_
  alignas(64) std::atomic<bool> writerWaits_{false};
  std::mutex mutex_;
  std::condition_variable room_;

  int socket_ = -1;
  std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
  std::string connectError_;
  stLiveness liveness_;
  stLiveness connectedLiveness_;  // the receive thread's copy, set by connect()
  // Held for each whole frame written, by either thread.
  std::mutex sendMutex_;
  std::thread receiver_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> lost_{false};
  std::atomic<bool> quietLoss_{false};
  std::unique_ptr<CConnectAttempt> attempt_;
  // Main thread: the failed-send box of this connection has been shown.
  bool sendFailureShown_ = false;
  // Receive-thread state: bytes read from the socket and not yet framed.
  protocol::CFrameDecoder decoder_;
  std::chrono::steady_clock::time_point lastHeard_;
  bool queried_ = false;  // the online query of this silence has gone out
  bool silent_ = false;   // the connection was given up for its silence
  // Records for the receive thread, reused once the scenes let go of them.
  std::shared_ptr<CRecordPool> pool_;
};

}  // namespace net
