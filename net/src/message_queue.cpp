// The connection on POSIX sockets, the receive thread and the inbound queue.
#include "net/message_queue.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "net/connector.h"
#include "net/link_services.h"
#include "net/link_texts.h"
#include "protocol/message_decoder.h"
#include "protocol/requests.h"
#include "texts/catalogue.h"

namespace net {

namespace {

void linkBox(texts::TextId text) {
  showLinkBox(std::string(texts::text(text)), std::string(texts::text(kLinkBoxTitle)));
}

// The version box, then the end of the process with status 0. The process
// ends by quick_exit: exit would run the static destructors, the singleton's
// among them (which joins this very thread), while the main thread may still
// be drawing with objects they destroy.
[[noreturn]] void exitForVersion() {
  showLinkBox(versionBoxText(), std::string(texts::text(kVersionBoxTitle)));
  std::fflush(nullptr);
  std::quick_exit(0);
}

}  // namespace

std::string versionBoxText() {
  return texts::text(texts::TextId::kVersionMismatch, {kDownloadSite});
}

CMessageQueue* CMessageQueue::getInstance() {
  static CMessageQueue instance;
  return &instance;
}

CMessageQueue::~CMessageQueue() {
  disconnect();
}

bool CMessageQueue::connect() {
  disconnect();
  attempt_.reset();
  const std::string host = linkSetting("host");
  const std::string port = linkSetting("port");
  const stConnectResult result = connectToServer(host, port, connectTimeout_);
  if (result.socket < 0) {
    connectError_ = connectFailureLine(host, port, result);
    return false;
  }
  connectError_.clear();
  start(result.socket);
  return true;
}

void CMessageQueue::start(int socket) {
  socket_ = socket;
  enableKeepAlive(socket_);
  decoder_.reset();
  lastHeard_ = std::chrono::steady_clock::now();
  queried_ = silent_ = false;
  connectedLiveness_ = liveness_;
  // Room for a full queue, a batch being decoded and the few the scenes hold.
  if (!pool_) pool_ = CRecordPool::create(kQueueCapacity + 128, protocol::resetDecoded);
  receiver_ = std::thread(&CMessageQueue::receiveLoop, this);
}

void CMessageQueue::connectInBackground() {
  attempt_ =
      std::make_unique<CConnectAttempt>(linkSetting("host"), linkSetting("port"), connectTimeout_);
}

ConnectProgress CMessageQueue::pollConnect() {
  if (!attempt_) return ConnectProgress::kIdle;
  std::optional<stConnectResult> result = attempt_->take();
  if (!result) return ConnectProgress::kPending;
  attempt_.reset();
  if (result->socket < 0) {
    connectError_ = connectFailureLine(linkSetting("host"), linkSetting("port"), *result);
    return ConnectProgress::kFailed;
  }
  disconnect();
  connectError_.clear();
  start(result->socket);
  return ConnectProgress::kConnected;
}

void CMessageQueue::tellLoss(texts::TextId text) const {
  if (!quietLoss()) linkBox(text);
}

void CMessageQueue::disconnect() {
  stopping_.store(true, std::memory_order_release);
  // Wakes the thread from its receive; its boxes are suppressed from here on.
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  {
    // Taking the lock orders the flag before a wait for room that is about to begin.
    std::lock_guard lock(mutex_);
  }
  room_.notify_all();
  if (receiver_.joinable()) receiver_.join();
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
  for (auto& slot : ring_) slot.reset();
  head_.store(0, std::memory_order_relaxed);
  tail_.store(0, std::memory_order_relaxed);
  tailSeen_ = 0;
  headSeen_ = 0;
  decoder_.reset();
  lost_.store(false, std::memory_order_release);
  sendFailureShown_ = false;
  stopping_.store(false, std::memory_order_release);
}

bool CMessageQueue::sendMessage(const std::string& text) {
  int fd = socket_;
  std::unique_lock lock(sendMutex_);
  bool sent = fd >= 0 && protocol::sendAll(protocol::encodeFrame(text),
                                           [fd](const char* data, std::size_t size) {
                                             ssize_t taken;
                                             do {
                                               // No SIGPIPE: a peer that has gone is a failed send,
                                               // not the end of the process.
                                               taken = ::send(fd, data, size, MSG_NOSIGNAL);
                                             } while (taken < 0 && errno == EINTR);
                                             return taken;
                                           });
  lock.unlock();
  if (!sent) onSendFailed(fd >= 0);
  return sent;
}

bool CMessageQueue::connectOrSay() {
  if (connect()) return true;
  std::fprintf(stderr, "quartet: %s\n", connectError_.c_str());
  showLinkBox(std::string(texts::text(kConnectFailedText)),
              std::string(texts::text(kConnectFailedTitle)));
  return false;
}

void CMessageQueue::onSendFailed(bool hadSocket) {
  if (hadSocket) lost_.store(true, std::memory_order_release);
  // One box per lost connection: a lobby that queries every ten seconds
  // would otherwise show it again and again.
  if (sendFailureShown_ || quietLoss()) return;
  sendFailureShown_ = true;
  linkBox(kSendFailedText);
}

std::shared_ptr<protocol::stMsg> CMessageQueue::popMessage() {
  std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tailSeen_) {
    tailSeen_ = tail_.load(std::memory_order_acquire);
    if (head == tailSeen_) return nullptr;
  }
  std::shared_ptr<protocol::stMsg> front = std::move(ring_[head % ring_.size()]);
  // The next record was filled on the other core: start bringing it over.
  if (head + 1 != tailSeen_) {
    const char* next = reinterpret_cast<const char*>(ring_[(head + 1) % ring_.size()].get());
    for (std::size_t offset = 0; offset < 256; offset += 64) __builtin_prefetch(next + offset);
  }
  // Sequentially consistent with the writer's flag: either it sees the room
  // or the flag is seen here and it is woken.
  head_.store(head + 1, std::memory_order_seq_cst);
  if (writerWaits_.load(std::memory_order_seq_cst)) {
    { std::lock_guard lock(mutex_); }
    room_.notify_one();
  }
  return front;
}

std::size_t CMessageQueue::size() const {
  std::size_t head = head_.load(std::memory_order_acquire);
  return tail_.load(std::memory_order_acquire) - head;
}

bool CMessageQueue::appendMessages(std::vector<std::shared_ptr<protocol::stMsg>>& batch) {
  if (stopping()) return false;
  std::size_t tail = tail_.load(std::memory_order_relaxed);
  for (auto& message : batch) {
    if (tail - headSeen_ == ring_.size()) headSeen_ = head_.load(std::memory_order_acquire);
    if (tail - headSeen_ == ring_.size()) {
      // Full: what is in goes out to the reader, then wait for room.
      tail_.store(tail, std::memory_order_release);
      std::unique_lock lock(mutex_);
      writerWaits_.store(true, std::memory_order_seq_cst);
      room_.wait(lock, [&] {
        return stopping() || tail - head_.load(std::memory_order_seq_cst) < ring_.size();
      });
      writerWaits_.store(false, std::memory_order_relaxed);
      if (stopping()) return false;
      headSeen_ = head_.load(std::memory_order_acquire);
    }
    ring_[tail % ring_.size()] = std::move(message);
    ++tail;
  }
  tail_.store(tail, std::memory_order_release);
  return true;
}

bool CMessageQueue::receiveFrame(std::span<char>& text) {
  char chunk[64 * 1024];
  for (;;) {
    switch (decoder_.next(text)) {
      case protocol::CFrameDecoder::Result::kFrame:
        return true;
      case protocol::CFrameDecoder::Result::kEmpty:
      case protocol::CFrameDecoder::Result::kTooLarge:
        if (!stopping()) tellLoss(kReceiveErrorText);
        return false;
      case protocol::CFrameDecoder::Result::kNeedMore:
        break;
    }
    if (!awaitBytes()) {
      // A silent server is told once, by the loop's own box.
      if (!stopping() && !silent_)
        tellLoss(decoder_.insideText() ? kDisconnectedText : kReceiveErrorText);
      return false;
    }
    ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (!stopping()) tellLoss(decoder_.insideText() ? kDisconnectedText : kReceiveErrorText);
      return false;
    }
    lastHeard_ = std::chrono::steady_clock::now();
    queried_ = false;
    decoder_.feed(chunk, static_cast<std::size_t>(got));
  }
}

bool CMessageQueue::awaitBytes() {
  using std::chrono::steady_clock;
  for (;;) {
    const steady_clock::duration silence = steady_clock::now() - lastHeard_;
    if (silence >= connectedLiveness_.loseAfter) {
      silent_ = true;
      return false;
    }
    if (!queried_ && silence >= connectedLiveness_.queryAfter) {
      queried_ = true;
      sendLivenessQuery();
    }
    const steady_clock::duration until =
        (queried_ ? connectedLiveness_.loseAfter : connectedLiveness_.queryAfter) - silence;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until).count();
    pollfd waiting{socket_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(wait));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void CMessageQueue::sendLivenessQuery() {
  // A main thread in the middle of a frame is sending already; and a full
  // send buffer means the server reads nothing, which the silence will tell.
  std::unique_lock lock(sendMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const std::string frame = protocol::encodeFrame(protocol::onlineQueryRequest());
  ssize_t taken;
  do {
    taken = ::send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (taken < 0 && errno == EINTR);
  if (taken <= 0 || static_cast<std::size_t>(taken) == frame.size()) return;
  // Part of the frame went: the rest must follow before any other frame.
  const int fd = socket_;
  protocol::sendAll(std::string_view(frame).substr(static_cast<std::size_t>(taken)),
                    [fd](const char* data, std::size_t size) {
                      ssize_t n;
                      do {
                        n = ::send(fd, data, size, MSG_NOSIGNAL);
                      } while (n < 0 && errno == EINTR);
                      return n;
                    });
}

void CMessageQueue::receiveLoop() {
  // Frames that have already arrived are decoded together and published to
  // the reader at once.
  constexpr std::size_t kBatch = 64;
  std::span<char> text;
  protocol::CMessageDecoder decoder;
  std::vector<std::shared_ptr<protocol::stMsg>> batch;
  batch.reserve(kBatch);
  bool failed = false;
  while (!failed) {
    do {
      if (!receiveFrame(text)) {
        failed = true;
        break;
      }
      auto message = pool_->take();
      if (!decoder.decode(text, *message)) {
        // Filled in part, by no kind: it goes back to the pool whole at its start.
        *message = protocol::stMsg();
        failed = true;
        break;
      }
      if (protocol::isVersionMismatch(*message)) exitForVersion();
      batch.push_back(std::move(message));
    } while (batch.size() < kBatch && decoder_.ready());
    if (!appendMessages(batch)) return;  // stopping
    batch.clear();
  }
  if (stopping()) return;
  lost_.store(true, std::memory_order_release);
  tellLoss(kDisconnectedText);
}

}  // namespace net
