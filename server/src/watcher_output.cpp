#include "watcher_output.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {
namespace {

using asio::ip::tcp;

// Frames gathered into one write.
constexpr std::size_t kFramesPerWrite = 64;
// The table's messages reach its watchers in writes this far apart: a
// thousand watchers then cost a thousand sends per interval rather than per
// message, and the writer wakes per interval rather than per message. The
// interval is fixed, so when a message goes out tells nothing of what any
// hand holds.
constexpr auto kFlushEvery = std::chrono::milliseconds(100);
constexpr std::size_t kWatchersPerSlice = 64;
constexpr auto kSlicePause = std::chrono::milliseconds(1);
// The writer's nice value: the network thread, which reads the players'
// requests and answers them, goes first whenever both want the CPU.
constexpr int kWriterNice = 10;

struct stWatcher {
  stWatcher(asio::io_context& io, int descriptor, bool v6) : socket(io) {
    asio::error_code ignored;
    socket.assign(v6 ? tcp::v6() : tcp::v4(), descriptor, ignored);
  }
  tcp::socket socket;
  std::deque<SharedFrame> frames;  // the first `inWrite` are in the socket's write
  std::size_t inWrite = 0;
  std::size_t skip = 0;  // of frames.front(), already written
  std::size_t queued = 0;
  std::vector<asio::const_buffer> buffers;
  bool writing = false;
  bool releasing = false;
  bool gone = false;
  TimePoint lastWritten;  // output last went out, or began to wait
};

using WatcherPtr = std::shared_ptr<stWatcher>;

}  // namespace

struct CWatcherOutput::stImpl {
  stImpl(Duration unread, stWatcherOutputEvents e, std::atomic<std::uint64_t>& sent)
      : unreadTimeout(unread), events(std::move(e)), bytesSent(sent) {}

  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  asio::steady_timer sweepTimer{io};
  asio::steady_timer flushTimer{io};
  asio::steady_timer sliceTimer{io};
  // What the network thread asked for since, in its order: frames wait for
  // the next flush; a call that must act now (adopt, release, forget) wakes
  // the writer, which takes up everything before it too.
  std::mutex handedMutex;
  std::vector<std::function<void()>> handed;
  std::deque<int> due;       // watchers with frames waiting for the next flush
  std::deque<int> flushing;  // those of the flush under way
  Duration unreadTimeout;
  stWatcherOutputEvents events;
  std::atomic<std::uint64_t>& bytesSent;
  std::unordered_map<int, WatcherPtr> watchers;

  // `now`: written at once (a watcher's first frames) rather than at the
  // next flush.
  void add(int connection, const WatcherPtr& w, SharedFrame frame, bool now) {
    if (w->queued + frame->size() > kBudgetBytes) {
      drop(connection, "not reading its messages");
      return;
    }
    if (w->queued == 0) {
      w->lastWritten = Clock::now();
      if (!now) due.push_back(connection);
    }
    w->queued += frame->size();
    w->frames.push_back(std::move(frame));
    if (now && !w->writing) write(connection, w);
  }

  void add(int connection, SharedFrame frame) {
    if (auto it = watchers.find(connection); it != watchers.end())
      add(connection, it->second, std::move(frame), false);
  }

  void hand(std::function<void()> call, bool now) {
    {
      std::lock_guard lock(handedMutex);
      handed.push_back(std::move(call));
    }
    if (now) asio::post(io, [this] { takeHanded(); });
  }

  void takeHanded() {
    std::vector<std::function<void()>> taken;
    {
      std::lock_guard lock(handedMutex);
      taken.swap(handed);
    }
    for (auto& call : taken) call();
  }

  void flushEvery() {
    flushTimer.expires_after(kFlushEvery);
    flushTimer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      takeHanded();
      const bool idle = flushing.empty();
      flushing.insert(flushing.end(), due.begin(), due.end());
      due.clear();
      if (idle) writeSlice();
      flushEvery();
    });
  }

  // A slice of the flush at a time, with a pause between: the players'
  // messages, on the other thread, never wait behind a thousand sends.
  void writeSlice() {
    const std::size_t slice = std::min(flushing.size(), kWatchersPerSlice);
    for (std::size_t i = 0; i < slice; ++i)
      if (auto it = watchers.find(flushing[i]); it != watchers.end() && !it->second->writing)
        write(flushing[i], it->second);
    flushing.erase(flushing.begin(), flushing.begin() + std::ptrdiff_t(slice));
    if (flushing.empty()) return;
    sliceTimer.expires_after(kSlicePause);
    sliceTimer.async_wait([this](const asio::error_code& ec) {
      if (!ec) writeSlice();
    });
  }

  // By value: releasing erases the map entry a caller may have passed.
  void write(int connection, WatcherPtr w) {
    if (w->frames.empty()) {
      if (w->releasing) {
        watchers.erase(connection);
        w->gone = true;
        events.released(connection);
      }
      return;
    }
    w->buffers.clear();
    w->inWrite = std::min(w->frames.size(), kFramesPerWrite);
    for (std::size_t i = 0; i < w->inWrite; ++i)
      w->buffers.push_back(asio::buffer(*w->frames[i]) + (i == 0 ? w->skip : 0));
    w->writing = true;
    // Only what goes out at once: the rest of a long queue waits its turn
    // behind the other watchers' writes instead of holding the thread.
    w->socket.async_write_some(
        w->buffers, [this, connection, w](const asio::error_code& ec, std::size_t written) {
          w->writing = false;
          if (w->gone) return;
          if (ec) {
            drop(connection, "write failed: " + ec.message());
            return;
          }
          bytesSent += written;
          w->queued -= written;
          w->lastWritten = Clock::now();
          for (written += w->skip, w->skip = 0; written > 0;) {
            const std::size_t size = w->frames.front()->size();
            if (written < size) {
              w->skip = written;
              break;
            }
            written -= size;
            w->frames.pop_front();
          }
          write(connection, w);
        });
  }

  void drop(int connection, const std::string& reason) {
    forget(connection);
    events.dropped(connection, reason);
  }

  void forget(int connection) {
    auto it = watchers.find(connection);
    if (it == watchers.end()) return;
    it->second->gone = true;
    asio::error_code ignored;
    it->second->socket.close(ignored);
    watchers.erase(it);
  }

  void sweep() {
    sweepTimer.expires_after(std::clamp(unreadTimeout / 4, Duration(std::chrono::milliseconds(10)),
                                        Duration(std::chrono::seconds(1))));
    sweepTimer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      const TimePoint now = Clock::now();
      std::vector<int> late;
      for (const auto& [connection, w] : watchers)
        if (w->queued > 0 && now - w->lastWritten > unreadTimeout) late.push_back(connection);
      for (int connection : late) drop(connection, "not reading its messages");
      sweep();
    });
  }
};

CWatcherOutput::CWatcherOutput(Duration unreadTimeout, stWatcherOutputEvents events)
    : impl_(std::make_unique<stImpl>(unreadTimeout, std::move(events), bytesSent_)) {
  impl_->sweep();
  impl_->flushEvery();
  thread_ = std::thread([this] {
    ::setpriority(PRIO_PROCESS, ::gettid(), kWriterNice);
    impl_->io.run();
  });
}

CWatcherOutput::~CWatcherOutput() {
  stop();
  thread_.join();
}

void CWatcherOutput::adopt(int connection, int descriptor, bool v6, std::string first) {
  SharedFrame frame =
      first.empty() ? nullptr : std::make_shared<const std::string>(std::move(first));
  impl_->hand(
      [m = impl_.get(), connection, descriptor, v6, frame] {
        auto w = std::make_shared<stWatcher>(m->io, descriptor, v6);
        if (!w->socket.is_open()) {
          ::close(descriptor);
          m->events.dropped(connection, "write failed: no socket");
          return;
        }
        m->watchers[connection] = w;
        if (frame) m->add(connection, w, frame, true);
      },
      true);
}

void CWatcherOutput::send(int connection, SharedFrame frame) {
  broadcast({connection}, std::move(frame));
}

void CWatcherOutput::broadcast(std::vector<int> connections, SharedFrame frame) {
  impl_->hand(
      [m = impl_.get(), connections = std::move(connections), frame = std::move(frame)] {
        for (int connection : connections) m->add(connection, frame);
      },
      false);
}

void CWatcherOutput::release(int connection) {
  impl_->hand(
      [m = impl_.get(), connection] {
        auto it = m->watchers.find(connection);
        if (it == m->watchers.end()) return;
        it->second->releasing = true;
        if (!it->second->writing) m->write(connection, it->second);
      },
      true);
}

void CWatcherOutput::forget(int connection) {
  impl_->hand([m = impl_.get(), connection] { m->forget(connection); }, true);
}

void CWatcherOutput::stop() {
  impl_->work.reset();
  impl_->io.stop();
}

}  // namespace server
